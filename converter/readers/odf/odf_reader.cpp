/*
 * Reads an OpenDocument file into text and metadata. A package gets styles.xml and then
 * content.xml parsed into one ContentHandler, with EndPart after each so nothing a broken part
 * left open carries over, and meta.xml into MetaData. A flat file goes through one parser that
 * feeds both handlers through BothHandlers. Finish then writes the gathered text to the sink, and
 * sink.Finish completes the result.
 */
#include "converter/readers/odf/odf_reader.h"

#include "converter/core/package_part.h"
#include "converter/core/text_sink.h"
#include "converter/readers/odf/content_handler.h"
#include "converter/readers/odf/meta_data.h"
#include "platform/xml/xml_parser.h"
#include "platform/zip/zip_archive.h"

namespace scrivo {
namespace {

using platform::xml::XmlParser;
using platform::zip::ZipArchive;

// Pieces in which a flat file goes to the parser, so that a full text sink
// ends the parse early.
constexpr std::size_t kFeedBytes = std::size_t{1} << 20;

// kText and kUnknown both fall to "text".
std::string_view KindName(odf::DocumentKind kind) {
  switch (kind) {
    case odf::DocumentKind::kSpreadsheet:
      return "spreadsheet";
    case odf::DocumentKind::kPresentation:
      return "presentation";
    case odf::DocumentKind::kDrawing:
      return "drawing";
    default:
      return "text";
  }
}

// A flat file feeds the body and its office:meta at once.
class BothHandlers : public platform::xml::XmlHandler {
 public:
  BothHandlers(odf::ContentHandler& content, odf::MetaData& meta) : content_(content), meta_(meta) {}
  void StartElement(const platform::xml::XmlName& name, const platform::xml::XmlAttributes& attributes) override {
    content_.StartElement(name, attributes);
    meta_.StartElement(name, attributes);
  }
  void EndElement(const platform::xml::XmlName& name) override {
    content_.EndElement(name);
    meta_.EndElement(name);
  }
  void Characters(std::string_view text) override {
    content_.Characters(text);
    meta_.Characters(text);
  }

 private:
  odf::ContentHandler& content_;
  odf::MetaData& meta_;
};

}  // namespace

ReadResult OdfReader::Read(const InputFile& file, const SheetOptions& sheets) const {
  TextSink sink(TextEncoding::kUtf8, maxTextBytes_);
  odf::ContentHandler handler(sink, sheets);
  odf::MetaData meta;
  ReadResult result;
  const platform::ByteSpan bytes = file.Bytes();
  if (ZipArchive::HasSignature(bytes)) {
    platform::zip::ZipError why{};
    auto archive = ZipArchive::Open(bytes, maxDecodedBytes_, &why);
    if (!archive) return ReadResult::Failure("not an OpenDocument package: " + std::string(ZipErrorText(why)));
    PartOptions options;
    // Lets part parsing stop as soon as the handler holds all the text it may keep.
    options.enough = [&handler] { return handler.Enough(); };
    // Headers and footers live with the page styles, named list styles too;
    // a package without styles.xml still has its body.
    if (archive->Find("styles.xml")) ParsePackagePart(*archive, "styles.xml", handler, options).Report(result);
    handler.EndPart();
    const PartRead content = ParsePackagePart(*archive, "content.xml", handler, options);
    handler.EndPart();
    // A missing content.xml fails the read; a part that was read but had no body fails with its
    // own message.
    if (content.Missing()) return ReadResult::Failure(content.reason);
    if (handler.Kind() == odf::DocumentKind::kUnknown) {
      return ReadResult::Failure(content.Read() ? "content.xml: no document body" : content.reason);
    }
    content.Report(result);
    // What the document says about itself costs no text when it is damaged.
    if (archive->Find("meta.xml")) {
      // meta.xml is parsed without the stop check since it adds no text, and a failure there only
      // adds a warning.
      if (const PartRead part = ParsePackagePart(*archive, "meta.xml", meta); !part.Read()) result.Warn(part.reason);
    }
  } else {
    BothHandlers both(handler, meta);
    XmlParser parser(both);
    std::string_view document(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    bool parsed = true;
    // Feeds 1 MiB pieces and flags the last as final, so a 2.5 MiB file goes in as 1, 1 and 0.5
    // MiB. A full handler stops the loop between pieces.
    while (parsed && !document.empty() && !handler.Enough()) {
      const std::string_view piece = document.substr(0, kFeedBytes);
      document.remove_prefix(piece.size());
      parsed = parser.Feed(piece, document.empty());
    }
    handler.EndPart();
    if (handler.Kind() == odf::DocumentKind::kUnknown) {
      // An XML error before any body fails the read; one after the body is found only marks the
      // result partial.
      return ReadResult::Failure(parsed ? "no OpenDocument body in the XML"
                                        : "not an OpenDocument file: XML " + parser.Error());
    }
    if (!parsed) result.MarkPartial("XML " + parser.Error());
  }
  handler.Finish();
  result.metadata = meta.Take(KindName(handler.Kind()));
  return sink.Finish(std::move(result));
}

}  // namespace scrivo
