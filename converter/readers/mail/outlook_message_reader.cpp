/*
 * Reads an Outlook .msg compound file into mail-shaped text and embedded documents. A PropertyBag
 * over the root storage yields the code page, which CharsetOf turns into the charset every 8-bit
 * string is read in. Sender, recipients, subject and time become header lines and metadata; the
 * body is the plain-text property, else the HTML one through the HTML filter. Each attachment
 * storage gets its own PropertyBag, and its bytes or re-packed attached message draw on one shared
 * byte budget.
 */
#include "converter/readers/mail/outlook_message_reader.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/plain_text_reader.h"
#include "converter/core/text_sink.h"
#include "converter/readers/mail/mime_text.h"
#include "htmlfilter/html_text_filter.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cfb/compound_file.h"
#include "platform/cfb/compound_file_writer.h"
#include "platform/dates/iso_time.h"
#include "platform/unicode/utf8.h"

namespace scrivo {
namespace {

using platform::CompoundFile;

// Property identifiers (MS-OXPROPS) and types.
constexpr std::uint16_t kSubject = 0x0037;
constexpr std::uint16_t kClientSubmitTime = 0x0039;
constexpr std::uint16_t kSentRepresentingName = 0x0042;
constexpr std::uint16_t kSentRepresentingEmail = 0x0065;
constexpr std::uint16_t kSenderName = 0x0C1A;
constexpr std::uint16_t kSenderEmail = 0x0C1F;
constexpr std::uint16_t kDisplayCc = 0x0E03;
constexpr std::uint16_t kDisplayTo = 0x0E04;
constexpr std::uint16_t kDeliveryTime = 0x0E06;
constexpr std::uint16_t kBody = 0x1000;
constexpr std::uint16_t kRtfCompressed = 0x1009;
constexpr std::uint16_t kHtml = 0x1013;
constexpr std::uint16_t kAttachData = 0x3701;
constexpr std::uint16_t kAttachFilename = 0x3704;
constexpr std::uint16_t kAttachLongFilename = 0x3707;
constexpr std::uint16_t kAttachMimeTag = 0x370E;
constexpr std::uint16_t kDisplayName = 0x3001;
constexpr std::uint16_t kInternetCodePage = 0x3FDE;
constexpr std::uint16_t kMessageCodePage = 0x3FFD;
constexpr std::uint16_t kTypeString8 = 0x001E;
constexpr std::uint16_t kTypeUnicode = 0x001F;
constexpr std::uint16_t kTypeBinary = 0x0102;
constexpr std::uint16_t kTypeObject = 0x000D;
constexpr std::uint16_t kTypeLong = 0x0003;
constexpr std::uint16_t kTypeTime = 0x0040;
// The stream holding a storage's fixed-size properties; its presence in the root is what marks a
// message.
constexpr std::u16string_view kProperties = u"__properties_version1.0";
constexpr std::u16string_view kAttachPrefix = u"__attach_version1.0_#";
// The fixed-size properties stream: a header (32 bytes for the message, 24
// for a message attached to another, 8 for an attachment) and 16-byte rows.
constexpr std::size_t kTopHeader = 32;
constexpr std::size_t kAttachedMessageHeader = 24;
constexpr std::size_t kAttachmentHeader = 8;

// Variable-size properties live in streams named by id and type in hexadecimal: id 0x0037 with
// type 0x001F gives "__substg1.0_0037001F", widened byte by byte to UTF-16.
std::u16string StreamName(std::uint16_t id, std::uint16_t type) {
  char name[32];
  std::snprintf(name, sizeof name, "__substg1.0_%04X%04X", id, type);
  return std::u16string(name, name + std::string_view(name).size());
}

// Gives names ToUtf8 knows. Any other page becomes "cp" and its number, which ToUtf8 reads as a
// single-byte page ("cp1251") or else detects. No code page gives an empty name, which means
// detection.
std::string CharsetOf(std::optional<std::uint32_t> codePage) {
  if (!codePage) return {};
  switch (*codePage) {
    case 65001: return "utf-8";
    case 932: return "shift_jis";
    case 50220: case 50221: case 50222: return "iso-2022-jp";
    case 51932: case 20932: return "euc-jp";
    case 28591: return "iso-8859-1";
    default: return "cp" + std::to_string(*codePage);
  }
}

// The properties of one object (the message, an attachment) in its storage.
class PropertyBag {
 public:
  // `headerSize` is where the 16-byte rows begin; a storage without a properties stream leaves
  // `fixed_` empty, so Fixed finds nothing.
  PropertyBag(const CompoundFile& file, std::uint32_t storage, std::size_t headerSize)
      : file_(file), storage_(storage) {
    if (auto id = file.FindChild(storage, kProperties)) {
      if (auto bytes = file.ReadStreamAt(*id)) fixed_ = std::move(*bytes);
    }
    header_ = headerSize;
  }

  std::optional<std::vector<std::uint8_t>> Stream(std::uint16_t id, std::uint16_t type) const {
    const auto entry = file_.FindChild(storage_, StreamName(id, type));
    return entry ? file_.ReadStreamAt(*entry) : std::nullopt;
  }
  std::optional<std::uint32_t> StorageOf(std::uint16_t id, std::uint16_t type) const {
    const auto entry = file_.FindChild(storage_, StreamName(id, type));
    return entry && file_.EntryAt(*entry).type == 1 ? entry : std::nullopt;
  }

  // A string property, Unicode or 8-bit, as UTF-8; empty when absent.
  std::string Text(std::uint16_t id, const std::string& charset) const {
    if (auto unicode = Stream(id, kTypeUnicode)) {
      std::u16string units;
      // Unicode strings are UTF-16 little-endian: byte pairs make code units, an odd last byte is
      // ignored, and trailing NUL units are stripped.
      for (std::size_t i = 0; i + 1 < unicode->size(); i += 2) {
        units.push_back(static_cast<char16_t>((*unicode)[i] | ((*unicode)[i + 1] << 8)));
      }
      while (!units.empty() && units.back() == 0) units.pop_back();
      std::string out;
      platform::unicode::AppendUtf16AsUtf8(out, units);
      return out;
    }
    if (auto narrow = Stream(id, kTypeString8)) {
      std::string bytes(narrow->begin(), narrow->end());
      while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
      return mail::ToUtf8(bytes, charset);
    }
    return {};
  }

  // A fixed-size value (a number, a time) from the properties stream.
  std::optional<std::uint64_t> Fixed(std::uint16_t id, std::uint16_t type) const {
    const platform::ByteSpan rows(fixed_);
    // Each row has its type at +0, its id at +2 and its value at +8 as 64 bits; with a 32-byte
    // header the first row is bytes 32 to 47, and a partial row at the end is not read.
    for (std::size_t at = header_; at + 16 <= rows.size(); at += 16) {
      if (*platform::U16le(rows, at) == type && *platform::U16le(rows, at + 2) == id) {
        return *platform::U64le(rows, at + 8);
      }
    }
    return std::nullopt;
  }

 private:
  const CompoundFile& file_;
  std::uint32_t storage_;
  std::vector<std::uint8_t> fixed_;
  std::size_t header_ = kTopHeader;
};

std::string HtmlText(std::string_view page) {
  tagshed::HtmlTextFilter filter(tagshed::OutputMode::kUtf8);
  std::string text;
  filter.Feed(page, text);
  filter.Finish(text);
  return text;
}

// An attached message as a .msg of its own: its storage copied, and its
// properties header widened to a top-level message's.
std::optional<std::vector<std::uint8_t>> AttachedMessage(const CompoundFile& file, std::uint32_t storage,
                                                         std::uint64_t budget, std::string& why) {
  auto tree = platform::CopyStorage(file, storage, budget, &why);
  if (!tree) return std::nullopt;
  // Only streams directly under the copied storage are touched: 8 zero bytes (32 - 24) go in at
  // offset 24, so the rows begin at 32 as in a top-level message.
  for (platform::CompoundNode& child : tree->children) {
    if (child.storage || child.name != kProperties || child.data.size() < kAttachedMessageHeader) continue;
    child.data.insert(child.data.begin() + kAttachedMessageHeader, kTopHeader - kAttachedMessageHeader, 0);
  }
  return platform::WriteCompoundFile(*tree);
}

}  // namespace

ReadResult OutlookMessageReader::Read(const InputFile& file, std::uint64_t budget, std::size_t maxAttachments) {
  std::string why;
  const CompoundFile* compound = file.Compound(&why);
  if (!compound) return ReadResult::Failure("not an Outlook message: " + why);
  const PropertyBag message(*compound, CompoundFile::kRootEntry, kTopHeader);
  if (!compound->FindChild(CompoundFile::kRootEntry, kProperties)) {
    return ReadResult::Failure("not an Outlook message: no message properties");
  }
  // The internet code page is preferred over the message code page; only the low 32 bits of the
  // value are used.
  auto codePage = message.Fixed(kInternetCodePage, kTypeLong);
  if (!codePage) codePage = message.Fixed(kMessageCodePage, kTypeLong);
  const std::string charset = CharsetOf(codePage ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*codePage))
                                                 : std::nullopt);

  ReadResult result;
  // The sender's own name and address, each replaced by the sent-representing one when empty.
  std::string fromName = message.Text(kSenderName, charset);
  std::string fromEmail = message.Text(kSenderEmail, charset);
  if (fromName.empty()) fromName = message.Text(kSentRepresentingName, charset);
  if (fromEmail.empty()) fromEmail = message.Text(kSentRepresentingEmail, charset);
  std::string from = fromName;
  // "Name" and "mail@host" give "Name <mail@host>"; an address alone stands as it is; an address
  // equal to the name is not repeated.
  if (!fromEmail.empty() && fromEmail != fromName) from += from.empty() ? fromEmail : " <" + fromEmail + ">";
  auto time = message.Fixed(kClientSubmitTime, kTypeTime);
  // Submit time first, else delivery time; both are FILETIME values written as UTC.
  if (!time) time = message.Fixed(kDeliveryTime, kTypeTime);
  const std::string date = time ? platform::IsoUtcFromFileTime(*time) : std::string();
  struct Line {
    const char* key;
    const char* label;
    std::string value;
  } const lines[] = {{"from", "From", from},
                     {"to", "To", message.Text(kDisplayTo, charset)},
                     {"cc", "Cc", message.Text(kDisplayCc, charset)},
                     {"subject", "Subject", message.Text(kSubject, charset)},
                     {"date", "Date", date}};
  std::string text;
  // Empty values give neither a metadata entry nor a text line; each line ends in CRLF.
  for (const Line& line : lines) {
    if (line.value.empty()) continue;
    result.metadata.extra.emplace_back(line.key, line.value);
    text += std::string(line.label) + ": " + line.value + "\r\n";
  }
  result.metadata.author = from;
  // lines[3] is the Subject row, so this index follows the table's order.
  result.metadata.title = lines[3].value;
  result.metadata.created = date;

  std::string body = message.Text(kBody, charset);
  if (body.empty()) {
    // The binary HTML stream is read in the message charset; a string HTML property is already
    // UTF-8 from Text. The RTF check only warns, and no text is made from it.
    if (auto html = message.Stream(kHtml, kTypeBinary)) {
      body = HtmlText(mail::ToUtf8(std::string(html->begin(), html->end()), charset));
    } else if (std::string page = message.Text(kHtml, charset); !page.empty()) {
      body = HtmlText(page);
    } else if (message.Stream(kRtfCompressed, kTypeBinary)) {
      result.MarkPartial("the body is kept only as compressed RTF, which is not read");
    }
  }
  body = RepairLineBreaks(body);
  // The header lines each end in CRLF, so one more makes the blank line, added only when both
  // parts exist.
  if (!text.empty() && !body.empty()) text += "\r\n";
  text += body;
  if (!text.empty() && !text.ends_with("\r\n")) text += "\r\n";

  // Attachments, in the order of their storage numbers.
  std::size_t leftOut = 0;
  for (const std::uint32_t id : compound->Children(CompoundFile::kRootEntry)) {
    const CompoundFile::Entry& entry = compound->EntryAt(id);
    if (entry.type != 1 || !entry.name.starts_with(kAttachPrefix)) continue;
    // Attachments over the cap are counted, not read, for the warning after the loop.
    if (result.embedded.size() >= maxAttachments) {
      ++leftOut;
      continue;
    }
    const PropertyBag attachment(*compound, id, kAttachmentHeader);
    EmbeddedDocument document;
    document.name = attachment.Text(kAttachLongFilename, charset);
    if (document.name.empty()) document.name = attachment.Text(kAttachFilename, charset);
    if (document.name.empty()) document.name = attachment.Text(kDisplayName, charset);
    if (const std::string mime = attachment.Text(kAttachMimeTag, charset); !mime.empty()) {
      document.metadata.extra.emplace_back("content-type", mime);
    }
    std::string error;
    // The budget shrinks with each attachment taken: with 10 bytes left, one of 6 leaves 4, and a
    // later one of 5 fails while earlier ones keep their bytes.
    if (auto data = attachment.Stream(kAttachData, kTypeBinary)) {
      if (data->size() > budget) {
        error = "too large: the message's attachments take more than its documents may";
      } else {
        budget -= data->size();
        document.bytes = std::move(*data);
      }
    } else if (auto storage = attachment.StorageOf(kAttachData, kTypeObject)) {
      // An attached message (or an OLE object: it stays unread).
      if (compound->FindChild(*storage, kProperties)) {
        // The subtraction stops at zero, so the unsigned budget cannot wrap when the written file
        // is larger than what is left.
        if (auto bytes = AttachedMessage(*compound, *storage, budget, error)) {
          budget -= std::min<std::uint64_t>(budget, bytes->size());
          document.bytes = std::move(*bytes);
          // Without a name of its own, the attached message is named by its subject.
          if (document.name.empty()) document.name = PropertyBag(*compound, *storage, kAttachedMessageHeader).Text(kSubject, charset);
          document.name += ".msg";
        }
      } else {
        error = "an embedded object of another kind, not read";
      }
    } else {
      error = "no data (a link to a file elsewhere)";
    }
    // Position-based fallback: the third attachment with no name becomes "attachment-3", or
    // "attachment-3.msg" for an attached message.
    if (document.name.empty() || document.name == ".msg") document.name = "attachment-" + std::to_string(result.embedded.size() + 1) + document.name;
    document.error = std::move(error);
    // A failed attachment still goes into `embedded`, with its error and no bytes, besides the
    // warning.
    if (!document.error.empty()) result.MarkPartial("attachment not taken out: " + document.name + ": " + document.error);
    result.embedded.push_back(std::move(document));
  }
  if (leftOut > 0) {
    result.MarkPartial(std::to_string(leftOut) + " attachments left out: a message hands over at most " +
                       std::to_string(maxAttachments));
  }
  TextSink sink;
  sink.Append(text);
  return sink.Finish(std::move(result));
}

}  // namespace scrivo
