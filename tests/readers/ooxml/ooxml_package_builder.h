// Minimal Office Open XML packages for tests: the content types, the package
// relationship to the main part, the main part's relationships and parts.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ooxmltest {

inline constexpr const char* kW =
    "xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
    "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships' "
    "xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' "
    "xmlns:wps='http://schemas.microsoft.com/office/word/2010/wordprocessingShape' "
    "xmlns:v='urn:schemas-microsoft-com:vml'";

struct Part {
  std::string name;  // e.g. "word/footnotes.xml"
  std::string
      relType;  // the last word of its relationship type ("footnotes"); empty: no relationship
  std::string xml;
};

// A package whose main part `main` (e.g. "word/document.xml") has content
// type `mainType` and the relationships to `parts` (ids rId1, rId2, ...).
std::string BuildPackage(const std::string& main, const std::string& mainType,
                         const std::string& mainXml, const std::vector<Part>& parts,
                         const std::vector<Part>& extra = {});

std::string Docx(const std::string& body, const std::vector<Part>& parts = {});
// Sheets as (name, sheetData inner XML); shared strings as <si> items;
// states ("hidden", "veryHidden") by sheet index, empty or missing: visible;
// `extra` parts are stored as they are (a sheet's relationships, its comments).
// The parts are numbered backwards: the last sheet is xl/worksheets/sheet1.xml.
std::string Xlsx(const std::vector<std::pair<std::string, std::string>>& sheets,
                 const std::vector<std::string>& sharedStrings = {}, const std::string& styles = {},
                 const std::string& workbookPr = {},
                 const std::vector<std::string>& states = {},
                 const std::vector<Part>& extra = {});
// Slides as (spTree inner XML, notes inner XML or empty), listed in
// presentation order `order` (indexes into `slides`).
std::string Pptx(const std::vector<std::pair<std::string, std::string>>& slides,
                 const std::vector<int>& order);

}  // namespace ooxmltest
