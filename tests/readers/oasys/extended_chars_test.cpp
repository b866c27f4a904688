// The extended-character table against its published rows, written here in
// the rows' own run notation and expanded independently of the table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "converter/readers/oasys/extended_chars.h"

namespace scrivo::oasys {
namespace {

// "value" or "value*count", blank separated.
std::vector<std::uint16_t> Expand(const std::string& runs) {
  std::vector<std::uint16_t> out;
  std::istringstream in(runs);
  std::string token;
  // Each token is a hex value, optionally followed by a star and a decimal repeat count. For
  // example, "81A0*3" expands to three copies of 0x81A0 and "FA55" to one.
  while (in >> token) {
    const auto star = token.find('*');
    // Without a star, substr(0, npos) takes the whole token. std::stoul throws on a token that is
    // not hex, which ends the test with an exception.
    const auto value = static_cast<std::uint16_t>(std::stoul(token.substr(0, star), nullptr, 16));
    const int count = star == std::string::npos ? 1 : std::stoi(token.substr(star + 1));
    out.insert(out.end(), static_cast<std::size_t>(count), value);
  }
  return out;
}

// One string per table row, starting at kFirstExtendedRow. Each string must expand to exactly
// kExtendedColumns values.
const char* const kRows[kExtendedRows] = {
    "FA55 FA56 FA57 81A0 81A0 81A0 81CA 81E6 81E0 81DF 81A0*17 876F 8770 8771 81A0 8775 81A0 81A0 81A0 8772 "
    "8773 8774 81A0*18 8762 875F 8761 8760 81A0 8763 81A0 8764 8765 8766 876A 876B 876C 8769 8768 81A0 876D "
    "81A0 876E 81A0*8 8783 81A0 8784 81A0 81A0 81A0 8782 81A0*4",
    "81A0*8 302E 312E 322E 332E 342E 352E 362E 372E 382E 392E 81A0 3129 3229 3329 3429 3529 3629 3729 3829 "
    "3929 3130 3131 3132 3133 3134 3135 3136 3137 3138 3139 3230 81A0 8740 8741 8742 8743 8744 8745 8746 8747 "
    "8748 8749 874A 874B 874C 874D 874E 874F 8750 8751 8752 8753 81A0 8754 8755 8756 8757 8758 8759 875A 875B "
    "875C 875D 81A0 81A0 81A0 FA40 FA41 FA42 FA43 FA44 FA45 FA46 FA47 FA48 FA49 81A0*10",
    "6129 6229 6329 6429 6529 6629 6729 6829 6929 6A29 6B29 6C29 6D29 6E29 6F29 7029 7129 7229 7329 7429 7529 "
    "7629 7729 7829 7929 7A29 81A0*16 878C 81A0 81A0 81A0 878B 81A0*5 878A 81A0*41",
    "81A0*64 84AA 84AC 84AD 84B1 84B2 84B6 84B1 84BB 84B1*5 84B7 84B2 84BC 84B2*5 84B9 84B9 84B4*4 84B6 84B7 "
    "84B9",
    "84A1 84A2 84A4 84A3 849F 84A0 84A8 84A5 84A6 84A7 84A9 8150 8151 84A0 849F 84A0 849F 84A8 84A8 84A5 84A5 "
    "84A6 84A6 84A7 84A7 84A9 84A9 84B0 84B0 84B3 84B4 84B4 84AC 84AD 84AF 84AE 84AA 84AB 84B3 84B0 84B1 84B2 "
    "84B4 8150 8151 84AB 84AA 84AB 84AA 84B8 84B8 84B5 84B5 84B6 84B6 84B7 84B7 84B9 84B9 84B2 84B2 84B3 84B4 "
    "84B4 84A1 84A2 84A4 84A3 849F 84A0 84A8 84A5 84A6 84A7 84A9 8150 8151 84A0 849F 84A0 849F 84A8 84BD 84A5 "
    "84BA 84A6 84BB 84A7 84BC 84A9 84BE 84B1 84B1 84B4",
    "81A0*64 84AB 84AF 84AE 84B3 84B0 84B8 84B3 84BD 84B3*5 84B5 84B0 84BA 84B0*5 84BE 84B4*5 84B8 84B5 84BE",
    "8141 8142 8143 8144 81A0*5 8160 8161 8162 8163 8164 8165 8166 8167 8168 8169 816A 816B 816C 816D 816E "
    "816F 8170 8171 8172 8173 8174 8175 8176 8177 8178 8179 817A 829F 82A1 82A3 82A5 82A7 82C1 82E1 82E3 82E5 "
    "82EC 8340 8342 8344 8346 8348 8362 8383 8385 8387 838E 8395 8396 81A0*36",
    "0000*73 81E3 0000*20",
};

TEST(OasysExtendedChars, MatchesThePublishedRows) {
  for (int r = 0; r < kExtendedRows; ++r) {
    const auto expected = Expand(kRows[r]);
    // Stops the test on a miscounted row before any position is compared, so a typo in the run
    // notation cannot pass as a table mismatch.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kExtendedColumns)) << "row " << r;
    for (int p = 0; p < kExtendedColumns; ++p) {
      // Every position of every row is checked. A failure reports the row in hex and the position
      // in decimal.
      EXPECT_EQ(ExtendedChar(kFirstExtendedRow + r, p), expected[static_cast<std::size_t>(p)])
          << "row 0x" << std::hex << kFirstExtendedRow + r << " position " << std::dec << p;
    }
  }
}

// Rows and positions the test treats as outside the table must give 0, not an entry from a
// neighbouring row.
TEST(OasysExtendedChars, OutsideTheTableIsEmpty) {
  EXPECT_EQ(ExtendedChar(0x27, 0), 0);
  EXPECT_EQ(ExtendedChar(0x30, 0), 0);
  EXPECT_EQ(ExtendedChar(0x28, -1), 0);
  EXPECT_EQ(ExtendedChar(0x28, 94), 0);
}

}  // namespace
}  // namespace scrivo::oasys
