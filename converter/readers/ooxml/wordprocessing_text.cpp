#include "converter/readers/ooxml/wordprocessing_text.h"

#include <string_view>
#include <unordered_set>
#include <vector>

#include "converter/readers/ooxml/word_part_text.h"

namespace scrivo::ooxml {
namespace {

// Streams one part into `out`; false when it is missing or broken (the text
// up to the fault stays). Past the text limit the rest of the part is only
// parsed, bounded by the package's inflation budget.
bool AppendPart(OpcPackage& package, std::string_view part, BoundedText& out, ListNumbering* lists,
                const StyleNumbering* styles) {
  WordPartText handler(out, lists, styles);
  return package.ParsePart(part, handler);
}

}  // namespace

std::optional<std::string> WordprocessingText(OpcPackage& package) {
  const std::string main = package.MainPart();
  if (main.empty() || !package.HasPart(main)) return std::nullopt;
  const std::vector<Relationship> rels = package.RelationshipsOf(main);
  ListNumbering lists;
  StyleNumbering styles;
  for (const Relationship& r : rels) {
    if (r.target.empty()) continue;
    if (r.type.ends_with("/numbering")) lists.Load(package, r.target);
    if (r.type.ends_with("/styles")) styles.Load(package, r.target);
  }
  BoundedText out;
  if (!AppendPart(package, main, out, &lists, &styles) && out.Empty()) return std::nullopt;

  // Each part once, in relationship order; the set keeps a long list linear.
  auto partsOf = [&rels](std::string_view suffix) {
    std::vector<std::string> parts;
    std::unordered_set<std::string_view> listed;
    for (const Relationship& r : rels) {
      if (r.type.ends_with(suffix) && !r.target.empty() && listed.insert(r.target).second)
        parts.push_back(r.target);
    }
    return parts;
  };
  for (const std::string_view kind : {"/footnotes", "/endnotes"}) {
    for (const std::string& part : partsOf(kind)) AppendPart(package, part, out, &lists, &styles);
  }
  // Sections repeat headers and footers, often as separate parts with the
  // same words: each distinct text is given once.
  std::unordered_set<std::string> seen;
  for (const std::string_view kind : {"/header", "/footer"}) {
    for (const std::string& part : partsOf(kind)) {
      BoundedText one;
      AppendPart(package, part, one, &lists, &styles);
      std::string text = one.Take();
      if (text.find_first_not_of("\r\n\t ") == std::string::npos) continue;
      if (seen.contains(text)) continue;
      out.Append(text);
      seen.insert(std::move(text));
    }
  }
  return out.Take();
}

}  // namespace scrivo::ooxml
