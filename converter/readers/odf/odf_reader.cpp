#include "converter/readers/odf/odf_reader.h"

#include <algorithm>

#include "converter/readers/odf/content_handler.h"
#include "platform/xml/xml_parser.h"
#include "platform/zip/zip_archive.h"

namespace scrivo {
namespace {

using platform::xml::XmlParser;
using platform::zip::ZipArchive;

// Pieces in which a flat file goes to the parser, so that a spent text
// budget ends the parse early.
constexpr std::size_t kFeedBytes = std::size_t{1} << 20;

// Parses one part into the handler; false (and `error`) when it breaks off.
bool ParsePart(ZipArchive& archive, std::string_view name, odf::ContentHandler& handler,
               const odf::TextBudget& budget, std::string& error) {
  const auto* entry = archive.Find(name);
  if (!entry) {
    error = std::string(name) + ": missing";
    return false;
  }
  XmlParser parser(handler);
  const bool inflated = archive.Stream(*entry, [&](std::string_view chunk) {
    return parser.Feed(chunk, false) && !budget.Spent();
  });
  if (budget.Spent()) return true;
  if (!inflated && archive.LastError() != platform::zip::ZipError::kStopped) {
    error = std::string(name) + ": " + std::string(platform::zip::ZipErrorText(archive.LastError()));
    return false;
  }
  if (!inflated || !parser.Feed({}, true)) {
    error = std::string(name) + ": " + parser.Error();
    return false;
  }
  return true;
}

bool ParseFlat(std::string_view document, odf::ContentHandler& handler,
               const odf::TextBudget& budget, std::string& error) {
  XmlParser parser(handler);
  while (!document.empty() && !budget.Spent()) {
    const std::string_view piece = document.substr(0, kFeedBytes);
    document.remove_prefix(piece.size());
    if (!parser.Feed(piece, document.empty())) {
      error = "XML: " + parser.Error();
      return false;
    }
  }
  return true;
}

}  // namespace

ExtractedText OdfReader::Read(const InputFile& file, int cellLabels, int cellPerLine,
                              int includeNumbers) {
  error_.clear();
  odf::TextBudget budget(maxTextBytes_);
  odf::ContentHandler handler(
      odf::SheetOptions{cellLabels != 0, cellPerLine != 0, includeNumbers != 0}, budget);
  const platform::ByteSpan bytes = file.Bytes();
  if (ZipArchive::HasSignature(bytes)) {
    platform::zip::ZipError why{};
    auto archive = ZipArchive::Open(bytes, maxDecodedBytes_, &why);
    if (!archive) {
      error_ = "zip: " + std::string(platform::zip::ZipErrorText(why));
      return std::nullopt;
    }
    // Headers and footers live with the page styles; a package without
    // styles.xml still has its body.
    if (archive->Find("styles.xml")) {
      std::string ignored;
      ParsePart(*archive, "styles.xml", handler, budget, ignored);
      handler.EndPart();
    }
    ParsePart(*archive, "content.xml", handler, budget, error_);
    handler.EndPart();
  } else {
    ParseFlat(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), handler,
              budget, error_);
    handler.EndPart();
  }
  if (handler.Kind() == odf::DocumentKind::kUnknown) {
    if (error_.empty()) error_ = "no document body";
    return std::nullopt;
  }
  std::string text = handler.Take();
  if (text.size() > maxTextBytes_) {
    odf::TextBudget cut(maxTextBytes_);
    std::string kept;
    cut.Append(kept, text);
    text = std::move(kept);
  }
  return text;
}

}  // namespace scrivo
