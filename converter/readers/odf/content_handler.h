// Walks the XML of an OpenDocument file (content.xml and styles.xml of a
// package, or the one flat file) and gathers its text: word-processing
// documents and slides through TextFlow, spreadsheets through SheetWriter,
// both ending in the document's one text sink.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "converter/core/convert_options.h"
#include "converter/core/text_sink.h"
#include "converter/readers/odf/list_numbers.h"
#include "converter/readers/odf/sheet_writer.h"
#include "converter/readers/odf/text_flow.h"
#include "platform/xml/xml_parser.h"

namespace scrivo::odf {

enum class DocumentKind { kUnknown, kText, kSpreadsheet, kPresentation, kDrawing };

class ContentHandler : public platform::xml::XmlHandler {
 public:
  ContentHandler(TextSink& sink, const SheetOptions& options)
      : sink_(sink), flow_(sink.Room()), sheet_(options, sink) {}

  void StartElement(const platform::xml::XmlName& name,
                    const platform::xml::XmlAttributes& attributes) override;
  void EndElement(const platform::xml::XmlName& name) override;
  void Characters(std::string_view text) override;

  // Ends one part (a package has two): what a broken part left open is
  // closed, keeping its text.
  void EndPart();
  // Which body the document has; kUnknown until office:body's child was seen.
  DocumentKind Kind() const { return kind_; }
  // True once the document has all the text it may keep.
  bool Enough() const { return sink_.Full() || flow_.Held() + sheet_.Held() >= sink_.Room(); }
  // Writes what the flow holds to the sink: headers, body, notes and footers
  // of a text document; the slides (each followed by its notes). A
  // spreadsheet's tables are in the sink already.
  void Finish();

 private:
  enum class Action { kNone, kBox, kList, kRuby };
  void StartText(const platform::xml::XmlName& name, const platform::xml::XmlAttributes& attributes);
  void StartTrackedChange(const platform::xml::XmlName& name,
                          const platform::xml::XmlAttributes& attributes);
  // A change mark in the body: the text between the start and the end of a
  // tracked deletion is left out.
  void ChangeMark(const platform::xml::XmlName& name, const platform::xml::XmlAttributes& attributes);

  TextSink& sink_;
  TextFlow flow_;
  SheetWriter sheet_;
  ListNumbers lists_;
  DocumentKind kind_ = DocumentKind::kUnknown;
  int skipDepth_ = 0;
  int sheetDepth_ = 0;  // inside office:spreadsheet
  int trackedDepth_ = 0;  // inside text:tracked-changes
  int rubyTextDepth_ = 0;  // inside text:ruby-text
  std::string region_;    // the changed region being read there
  std::unordered_set<std::string> deletions_;  // ids of regions that delete
  std::string deleting_;  // the deletion whose end mark the body awaits
  std::vector<Action> open_;  // per open element outside skipped ones
  int openBoxes_ = 0;
};

}  // namespace scrivo::odf
