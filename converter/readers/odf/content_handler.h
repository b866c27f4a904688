// Walks the XML of an OpenDocument file (content.xml and styles.xml of a
// package, or the one flat file) and gathers its text: word-processing
// documents and slides through TextFlow, spreadsheets through SheetWriter.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "converter/readers/odf/sheet_writer.h"
#include "converter/readers/odf/text_flow.h"
#include "platform/xml/xml_parser.h"

namespace scrivo::odf {

enum class DocumentKind { kUnknown, kText, kSpreadsheet, kPresentation, kDrawing };

class ContentHandler : public platform::xml::XmlHandler {
 public:
  ContentHandler(const SheetOptions& options, TextBudget& budget)
      : flow_(budget), sheet_(options, budget) {}

  void StartElement(const platform::xml::XmlName& name,
                    const platform::xml::XmlAttributes& attributes) override;
  void EndElement(const platform::xml::XmlName& name) override;
  void Characters(std::string_view text) override;

  // Ends one part (a package has two): what a broken part left open is
  // closed, keeping its text.
  void EndPart();
  // Which body the document has; kUnknown until office:body's child was seen.
  DocumentKind Kind() const { return kind_; }
  // The text: headers, body, notes and footers of a text document; the
  // slides (each followed by its notes); the spreadsheet's tables.
  std::string Take();

 private:
  enum class Action { kNone, kBox };
  void StartText(const platform::xml::XmlName& name, const platform::xml::XmlAttributes& attributes);
  void StartTrackedChange(const platform::xml::XmlName& name,
                          const platform::xml::XmlAttributes& attributes);
  // A change mark in the body: the text between the start and the end of a
  // tracked deletion is left out.
  void ChangeMark(const platform::xml::XmlName& name, const platform::xml::XmlAttributes& attributes);

  TextFlow flow_;
  SheetWriter sheet_;
  DocumentKind kind_ = DocumentKind::kUnknown;
  int skipDepth_ = 0;
  int sheetDepth_ = 0;  // inside office:spreadsheet
  int trackedDepth_ = 0;  // inside text:tracked-changes
  std::string region_;    // the changed region being read there
  std::unordered_set<std::string> deletions_;  // ids of regions that delete
  std::string deleting_;  // the deletion whose end mark the body awaits
  std::vector<Action> open_;  // per open element outside skipped ones
  int openBoxes_ = 0;
};

}  // namespace scrivo::odf
