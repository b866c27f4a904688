/*
 * Turns one MIME message into text plus embedded attachments. ReadMessage parses the top entity,
 * takes metadata from the shown header fields and writes them as "Label: value" lines. MessageWalk
 * then descends the MIME tree: body text parts are gathered into one body, and other leaves become
 * EmbeddedDocuments that are charged against the byte budget and capped in count. Header lines, a
 * blank line and the body are joined, ended with CRLF and passed through a TextSink. MailMetadata
 * reuses the same header decoding so an mbox can list its messages.
 */
#include "converter/readers/mail/mail_reader.h"

#include <string>

#include "converter/core/paths.h"
#include "converter/core/plain_text_reader.h"
#include "converter/core/text_sink.h"
#include "converter/readers/mail/mime_entity.h"
#include "converter/readers/mail/mime_text.h"
#include "htmlfilter/html_text_filter.h"

namespace scrivo {
namespace {

using mail::MimeEntity;
using mail::StructuredField;

// Multipart nesting followed; real mail nests three or four deep.
constexpr int kMaxPartDepth = 32;

struct Shown {
  std::string_view field;
  std::string_view label;
};
// Gives both the order of the header lines in the text and the lowercase key each field is stored
// under in metadata.extra; keys are lowercase because ParseEntity lowercases field names.
constexpr Shown kShownFields[] = {
    {"from", "From"}, {"to", "To"}, {"cc", "Cc"}, {"subject", "Subject"}, {"date", "Date"}};

// An extension for an attachment that comes without a name, so that the
// driver picks its reader.
std::string_view ExtensionForType(std::string_view type) {
  struct Known {
    std::string_view type, extension;
  };
  static constexpr Known kKnown[] = {
      {"text/plain", "txt"},
      {"text/html", "html"},
      {"message/rfc822", "eml"},
      {"application/pdf", "pdf"},
      {"application/msword", "doc"},
      {"application/rtf", "rtf"},
      {"text/rtf", "rtf"},
      {"application/vnd.ms-excel", "xls"},
      {"application/vnd.ms-powerpoint", "ppt"},
      {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
      {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
      {"application/vnd.oasis.opendocument.text", "odt"},
      {"application/vnd.oasis.opendocument.spreadsheet", "ods"},
      {"application/vnd.oasis.opendocument.presentation", "odp"},
      {"application/epub+zip", "epub"},
      {"application/zip", "zip"},
      {"application/vnd.ms-outlook", "msg"},
  };
  // Types must match exactly, lowercase as ParseStructuredField returns them; an unknown type such
  // as image/png gets "bin", so an unnamed fourth attachment of that type becomes
  // "attachment-4.bin".
  for (const Known& k : kKnown) {
    if (k.type == type) return k.extension;
  }
  return "bin";
}

// A name from the mail may hold folders or be a path on the sender's
// machine; the member is named by its last part.
std::string BaseName(std::string name) {
  // Both slash kinds cut, so "C:\docs\a.pdf" becomes "a.pdf"; a name that ends in a separator
  // becomes empty and Attach then generates one.
  const std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  return name;
}

// Writes warnings and attachments straight into the caller's ReadResult but keeps the body text to
// itself until TakeBody. Finish must follow Walk for the count cap to be reported.
class MessageWalk {
 public:
  MessageWalk(ReadResult& result, std::uint64_t budget, std::size_t maxAttachments)
      : result_(result), budget_(budget), maxAttachments_(maxAttachments) {}

  void Walk(const MimeEntity& entity, int depth) {
    const StructuredField type = mail::ParseStructuredField(entity.Field("content-type"));
    // A part without a Content-Type is read as text/plain.
    const std::string_view mime = type.value.empty() ? std::string_view("text/plain") : std::string_view(type.value);
    if (mime.starts_with("multipart/")) {
      // depth counts multipart levels below the top entity; the check comes before splitting, so a
      // multipart that is nested too deep is left out whole.
      if (depth >= kMaxPartDepth) {
        result_.MarkPartial("parts nested more than " + std::to_string(kMaxPartDepth) + " deep left out");
        return;
      }
      const auto parts = mail::SplitMultipart(entity.body, type.Parameter("boundary"), limits::kMaxEmbeddedDocuments);
      if (mime == "multipart/alternative") {
        WalkAlternative(parts, depth);
      } else {
        for (const std::string_view part : parts) Walk(mail::ParseEntity(part), depth + 1);
      }
      return;
    }
    const StructuredField disposition = mail::ParseStructuredField(entity.Field("content-disposition"));
    std::string name(disposition.Parameter("filename"));
    if (name.empty()) name = type.Parameter("name");
    // Only unnamed text/plain or text/html parts not marked as attachments become body; a named
    // text file, message/rfc822 and every other leaf is attached.
    const bool isBodyText = (mime == "text/plain" || mime == "text/html") && name.empty() &&
                            disposition.value != "attachment";
    const std::string bytes = mail::DecodeTransfer(entity.body, entity.Field("content-transfer-encoding"));
    if (isBodyText) {
      AddBody(mime == "text/html" ? HtmlText(bytes, type.Parameter("charset"))
                                  : RepairLineBreaks(mail::ToUtf8(bytes, type.Parameter("charset"))));
      return;
    }
    Attach(std::move(name), mime, bytes);
  }

  std::string TakeBody() { return std::move(body_); }

 private:
  void WalkAlternative(const std::vector<std::string_view>& parts, int depth) {
    // One alternative only: plain text first, then a nested multipart (HTML
    // with its pictures), then HTML.
    std::optional<MimeEntity> chosen;
    int rank = 0;
    for (const std::string_view part : parts) {
      MimeEntity entity = mail::ParseEntity(part);
      const std::string mime = mail::ParseStructuredField(entity.Field("content-type")).value;
      // Ranks alternatives: plain text or no type 3, multipart 2, HTML 1, anything else 0 and
      // never chosen. The strict comparison keeps the first of equal rank, so [text/html,
      // text/plain] picks the plain part, and [image/png] picks none and adds nothing.
      const int r = mime.empty() || mime == "text/plain" ? 3 : mime.starts_with("multipart/") ? 2 : mime == "text/html" ? 1 : 0;
      if (r > rank) {
        rank = r;
        chosen = std::move(entity);
      }
    }
    // The chosen part goes back through Walk, so a multipart alternative descends further.
    if (chosen) Walk(*chosen, depth + 1);
  }

  static std::string HtmlText(const std::string& bytes, std::string_view charset) {
    // The page is converted to UTF-8 first because the filter runs in its UTF-8 mode.
    const std::string page = mail::ToUtf8(bytes, charset);
    tagshed::HtmlTextFilter filter(tagshed::OutputMode::kUtf8);
    std::string text;
    filter.Feed(page, text);
    filter.Finish(text);
    return text;
  }

  // Empty texts are skipped; between two body parts the body gets a CRLF if it lacks one, then a
  // blank line.
  void AddBody(std::string text) {
    if (text.empty()) return;
    if (!body_.empty()) {
      if (!body_.ends_with("\r\n")) body_ += "\r\n";
      body_ += "\r\n";
    }
    body_ += text;
  }

  void Attach(std::string name, std::string_view mime, const std::string& bytes) {
    // Counts every attachment, including those left out, so a generated name follows the
    // attachment's position among all of them.
    ++attachments_;
    // Too-large entries stay in embedded and so count toward the cap.
    if (result_.embedded.size() >= maxAttachments_) {
      ++leftOut_;
      return;
    }
    name = BaseName(std::move(name));
    if (name.empty()) name = "attachment-" + std::to_string(attachments_) + "." + std::string(ExtensionForType(mime));
    EmbeddedDocument document;
    document.name = std::move(name);
    document.metadata.extra.emplace_back("content-type", std::string(mime));
    // The first attachment larger than what remains zeroes the budget, so every later non-empty
    // one is listed with an error and no bytes. With 10 MiB, attachments of 6 and 5 MiB leave the
    // second one out and the budget at 0.
    if (bytes.size() > budget_) {
      document.error = "too large: the mail's attachments take more than its documents may";
      result_.MarkPartial("attachment left out (too large): " + document.name);
      budget_ = 0;
    } else {
      budget_ -= bytes.size();
      document.bytes.assign(bytes.begin(), bytes.end());
    }
    result_.embedded.push_back(std::move(document));
  }

 public:
  void Finish() {
    if (leftOut_ > 0) {
      result_.MarkPartial(std::to_string(leftOut_) + " attachments left out: a mail hands over at most " +
                          std::to_string(maxAttachments_));
    }
  }

 private:
  ReadResult& result_;
  std::uint64_t budget_;
  std::size_t maxAttachments_;
  std::size_t attachments_ = 0;
  std::size_t leftOut_ = 0;
  std::string body_;
};

// Only present fields are stored, decoded, in kShownFields order; a repeated field yields its
// first value.
DocumentMetadata MetadataOf(const MimeEntity& message) {
  DocumentMetadata metadata;
  for (const Shown& shown : kShownFields) {
    if (!message.Has(shown.field)) continue;
    metadata.extra.emplace_back(std::string(shown.field), mail::DecodeHeaderText(message.Field(shown.field)));
  }
  for (const auto& [key, value] : metadata.extra) {
    if (key == "from") metadata.author = value;
    if (key == "subject") metadata.title = value;
    // A date that IsoDate cannot read leaves created empty.
    if (key == "date") metadata.created = mail::IsoDate(value).value_or("");
  }
  return metadata;
}

}  // namespace

DocumentMetadata MailMetadata(std::string_view message) { return MetadataOf(mail::ParseEntity(message)); }

ReadResult MailReader::Read(const InputFile& file, std::uint64_t budget, std::size_t maxAttachments) {
  const auto bytes = file.Bytes();
  return ReadMessage(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), budget,
                     maxAttachments);
}

ReadResult MailReader::ReadMessage(std::string_view message, std::uint64_t budget, std::size_t maxAttachments) {
  ReadResult result;
  const MimeEntity entity = mail::ParseEntity(message);
  result.metadata = MetadataOf(entity);
  std::string text;
  // The outer loop sets the order of the lines, so they follow kShownFields whatever the order in
  // the header.
  for (const Shown& shown : kShownFields) {
    for (const auto& [key, value] : result.metadata.extra) {
      if (key == shown.field) text += std::string(shown.label) + ": " + value + "\r\n";
    }
  }
  MessageWalk walk(result, budget, maxAttachments);
  walk.Walk(entity, 0);
  walk.Finish();
  const std::string body = walk.TakeBody();
  // The blank line separates header lines from body only when both are present.
  if (!text.empty() && !body.empty()) text += "\r\n";
  text += body;
  if (!text.empty() && !text.ends_with("\r\n")) text += "\r\n";
  TextSink sink;
  sink.Append(text);
  return sink.Finish(std::move(result));
}

}  // namespace scrivo
