/*
 * Assembles in-memory zip bytes of minimal Office Open XML packages for reader tests. BuildPackage
 * writes these members in order: the content types with one override for the main part, the
 * package relationship to the main part, the main part, each listed part, the main part's
 * relationship part, and finally the extra parts unchanged. Docx, Xlsx and Pptx wrap their markup
 * into a main part and pass their parts on. A relationship's id rIdN therefore names the Nth part
 * in the list that has a relationship type.
 */
#include "tests/readers/ooxml/ooxml_package_builder.h"

#include "tests/support/zip_writer.h"

namespace ooxmltest {
namespace {

const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Numbers ids from rId1 in list order and prefixes each type with kRelNs. {{"officeDocument",
// "word/document.xml"}} gives one entry, rId1, targeting word/document.xml. An empty list still
// gives an empty Relationships element.
std::string Rels(const std::vector<std::pair<std::string, std::string>>& typeTargets) {
  std::string xml =
      "<?xml version='1.0'?><Relationships "
      "xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>";
  int id = 1;
  for (const auto& [type, target] : typeTargets) {
    xml += "<Relationship Id='rId" + std::to_string(id++) + "' Type='" + kRelNs + "/" + type +
           "' Target='" + target + "'/>";
  }
  return xml + "</Relationships>";
}

// Puts the relationship part in a _rels folder beside its source: "ppt/slides/slide1.xml" gives
// "ppt/slides/_rels/slide1.xml.rels".
std::string RelsPath(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  return part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
}

// Returns the name after the last slash. With no slash, npos + 1 wraps to 0 and the whole name
// comes back.
std::string Leaf(const std::string& part) { return part.substr(part.rfind('/') + 1); }

}  // namespace

std::string BuildPackage(const std::string& main, const std::string& mainType,
                         const std::string& mainXml, const std::vector<Part>& parts,
                         const std::vector<Part>& extra) {
  std::vector<testsupport::ZipMember> members;
  members.emplace_back("[Content_Types].xml",
                       "<?xml version='1.0'?><Types "
                       "xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                       "<Default Extension='xml' ContentType='application/xml'/>"
                       "<Override PartName='/" +
                           main + "' ContentType='" + mainType + "'/></Types>");
  members.emplace_back("_rels/.rels", Rels({{"officeDocument", main}}));
  members.emplace_back(main, mainXml);
  std::vector<std::pair<std::string, std::string>> rels;
  // Only parts with a relationship type get an entry, so ids count those parts alone. The target
  // drops as many leading characters as the main part's folder holds, so the part must sit in that
  // folder: word/footnotes.xml becomes footnotes.xml.
  for (const Part& p : parts) {
    // Targets relative to the main part's folder, as writers store them.
    if (!p.relType.empty()) rels.emplace_back(p.relType, p.name.substr(main.rfind('/') + 1));
    members.emplace_back(p.name, p.xml);
  }
  // Written even when no part has a relationship, so the main part always has a relationship part.
  members.emplace_back(RelsPath(main), Rels(rels));
  for (const Part& p : extra) members.emplace_back(p.name, p.xml);
  return testsupport::BuildZip(members);
}

std::string Docx(const std::string& body, const std::vector<Part>& parts) {
  return BuildPackage(
      "word/document.xml",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
      std::string("<?xml version='1.0'?><w:document ") + kW + "><w:body>" + body +
          "</w:body></w:document>",
      parts);
}

std::string Xlsx(const std::vector<std::pair<std::string, std::string>>& sheets,
                 const std::vector<std::string>& sharedStrings, const std::string& styles,
                 const std::string& workbookPr, const std::vector<std::string>& states,
                 const std::vector<Part>& extra) {
  const std::string ns =
      "xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main' xmlns:r='" + kRelNs + "'";
  std::string workbook = "<?xml version='1.0'?><workbook " + ns + ">" + workbookPr + "<sheets>";
  std::vector<Part> parts;
  // With three sheets, i = 0 is stored as sheet3.xml yet gets sheetId 1 and rId1. Pushing the
  // sheets first keeps rId(i + 1) equal to the sheet's position in parts.
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Parts numbered backwards: the workbook, not the part names, sets the order.
    const std::string part = "xl/worksheets/sheet" + std::to_string(sheets.size() - i) + ".xml";
    const std::string state =
        i < states.size() && !states[i].empty() ? " state='" + states[i] + "'" : "";
    workbook += "<sheet name='" + sheets[i].first + "' sheetId='" + std::to_string(i + 1) +
                "'" + state + " r:id='rId" + std::to_string(i + 1) + "'/>";
    parts.push_back(
        {part, "worksheet",
         "<worksheet " + ns + "><sheetData>" + sheets[i].second + "</sheetData></worksheet>"});
  }
  workbook += "</sheets></workbook>";
  // Shared strings and styles are pushed after every sheet, so they take the ids that follow the
  // sheets' and never shift a sheet's rId.
  if (!sharedStrings.empty()) {
    std::string sst = "<sst " + ns + ">";
    for (const std::string& si : sharedStrings) sst += "<si>" + si + "</si>";
    parts.push_back({"xl/sharedStrings.xml", "sharedStrings", sst + "</sst>"});
  }
  if (!styles.empty())
    parts.push_back(
        {"xl/styles.xml", "styles", "<styleSheet " + ns + ">" + styles + "</styleSheet>"});
  return BuildPackage("xl/workbook.xml",
                      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                      workbook, parts, extra);
}

std::string Pptx(const std::vector<std::pair<std::string, std::string>>& slides,
                 const std::vector<int>& order) {
  const std::string ns =
      "xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main' "
      "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main' xmlns:r='" +
      kRelNs + "'";
  std::vector<Part> parts, extra;
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const std::string slide = "ppt/slides/slide" + std::to_string(i + 1) + ".xml";
    parts.push_back({slide, "slide",
                     "<p:sld " + ns + "><p:cSld><p:spTree>" + slides[i].first +
                         "</p:spTree></p:cSld></p:sld>"});
    // Notes go into extra with no relationship type, so they get no entry in the presentation's
    // relationships. The slide's own relationship part, pointing to ../notesSlides, is written as
    // an extra part too.
    if (!slides[i].second.empty()) {
      const std::string notes = "ppt/notesSlides/notesSlide" + std::to_string(i + 1) + ".xml";
      extra.push_back({notes, "",
                       "<p:notes " + ns + "><p:cSld><p:spTree>" + slides[i].second +
                           "</p:spTree></p:cSld></p:notes>"});
      extra.push_back(
          {RelsPath(slide), "", Rels({{"notesSlide", "../notesSlides/" + Leaf(notes)}})});
    }
  }
  std::string presentation = "<p:presentation " + ns + "><p:sldIdLst>";
  // Entry i points at rId(i + 1), the relationship of slide i + 1, with sldId 256 + i. Order {1,
  // 0} lists slide2.xml first, as sldId 257.
  for (const int i : order) {
    presentation +=
        "<p:sldId id='" + std::to_string(256 + i) + "' r:id='rId" + std::to_string(i + 1) + "'/>";
  }
  presentation += "</p:sldIdLst></p:presentation>";
  return BuildPackage(
      "ppt/presentation.xml",
      "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
      presentation, parts, extra);
}

}  // namespace ooxmltest
