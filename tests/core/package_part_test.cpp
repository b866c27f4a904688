// Package parts read as XML: the one rule for a part that is missing, cannot
// be inflated or breaks off.
#include "converter/core/package_part.h"

#include <gtest/gtest.h>

#include "tests/support/zip_writer.h"

namespace scrivo {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlName;
using platform::zip::ZipArchive;

// Collects character data only and ignores elements, so "<a>all <b>of</b> it</a>" leaves "all of
// it" in text_.
class Words : public platform::xml::XmlHandler {
 public:
  void StartElement(const XmlName&, const XmlAttributes&) override {}
  void EndElement(const XmlName&) override {}
  void Characters(std::string_view text) override { text_ += text; }
  std::string text_;
};

std::string Archive(const std::vector<testsupport::ZipMember>& members) { return testsupport::BuildZip(members); }

platform::ByteSpan Span(const std::string& bytes) {
  // The span views the string's own bytes, so the string must outlive it.
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

TEST(PackagePart, EachFaultIsAReasonNamingTheEntry) {
  testsupport::ZipMember badCrc("dir/crc.xml", "<a>damaged</a>");
  // A stated CRC of 1 does not match the member's data, so unpacking reports damage.
  badCrc.statedCrc = 1;
  // In cut.xml, </a> closes an open <b>, which is a mismatched tag. big.xml inflates past a
  // 1000-byte budget.
  const std::string zip = Archive({{"dir/good.xml", "<a>all <b>of</b> it</a>"},
                                   {"dir/cut.xml", "<a>kept <b>before</a>"},
                                   badCrc,
                                   {"dir/big.xml", "<a>" + std::string(20000, 'x') + "</a>"}});
  struct Case {
    const char* entry;
    std::uint64_t budget;
    PartRead::Status status;
    std::string reason;
    std::string text;
  };
  // Entry names match without regard to case, and every reason begins with the name as it was
  // asked for. Text delivered before a fault stays with the handler, as "kept " and "damaged"
  // show.
  const Case cases[] = {
      {"dir/good.xml", 1 << 20, PartRead::Status::kRead, "", "all of it"},
      {"DIR/GOOD.XML", 1 << 20, PartRead::Status::kRead, "", "all of it"},
      {"dir/none.xml", 1 << 20, PartRead::Status::kMissing, "dir/none.xml: missing", ""},
      {"dir/cut.xml", 1 << 20, PartRead::Status::kBroken, "dir/cut.xml: mismatched tag at line 1", "kept "},
      {"dir/crc.xml", 1 << 20, PartRead::Status::kBroken, "dir/crc.xml: damaged zip archive", "damaged"},
      {"dir/big.xml", 1000, PartRead::Status::kBroken, "dir/big.xml: zip entry inflates too far", ""},
  };
  for (const Case& c : cases) {
    // The archive is opened anew for each case, with that case's budget.
    auto archive = ZipArchive::Open(Span(zip), c.budget);
    ASSERT_TRUE(archive);
    Words words;
    const PartRead part = ParsePackagePart(*archive, c.entry, words);
    EXPECT_EQ(part.status, c.status) << c.entry;
    EXPECT_EQ(part.reason, c.reason) << c.entry;
    // Only a prefix of the expected length is compared, so an empty expected text matches
    // anything.
    EXPECT_EQ(words.text_.substr(0, c.text.size()), c.text) << c.entry;

    ReadResult result = ReadResult::Read("text so far");
    // Report leaves the text alone. For any status other than read, it marks the result partial
    // and adds the reason as its only warning.
    part.Report(result);
    EXPECT_EQ(result.Partial(), !part.Read()) << c.entry;
    EXPECT_EQ(result.text, "text so far");
    if (!part.Read()) {
      EXPECT_EQ(result.warnings, std::vector<std::string>{c.reason});
    }
  }
}

TEST(PackagePart, EnoughEndsThePartAsRead) {
  std::string body;
  // The body is 20000 paragraphs of 4 characters each, 80000 in all.
  for (int i = 0; i < 20000; ++i) body += "<p>word</p>";
  const std::string zip = Archive({{"c.xml", "<a>" + body + "</a>"}});
  auto archive = ZipArchive::Open(Span(zip), 1 << 24);
  ASSERT_TRUE(archive);
  Words words;
  PartOptions options;
  // Once 100 characters have arrived, enough returns true and parsing stops, yet the part still
  // counts as read.
  options.enough = [&] { return words.text_.size() >= 100; };
  const PartRead part = ParsePackagePart(*archive, "c.xml", words, options);
  EXPECT_TRUE(part.Read());
  EXPECT_GE(words.text_.size(), 100u);
  // Fewer than all 80000 characters arrived, which shows the parse stopped early.
  EXPECT_LT(words.text_.size(), 4u * 20000u);
}

}  // namespace
}  // namespace scrivo
