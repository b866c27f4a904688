#include "converter/readers/ooxml/wordprocessing_text.h"

#include <string_view>
#include <unordered_set>
#include <vector>

#include "converter/readers/ooxml/word_part_text.h"

namespace scrivo::ooxml {
namespace {

// Streams one part into `out`; false when it is missing or broken (the text
// up to the fault stays, `error` says what broke). Past the text limit the
// rest of the part is only parsed, bounded by the package's inflation budget.
bool AppendPart(OpcPackage& package, std::string_view part, TextSink& out, ListNumbering* lists,
                const StyleNumbering* styles, std::string& error) {
  WordPartText handler(out, lists, styles);
  return package.ParsePart(part, handler, &error);
}

}  // namespace

ReadResult WordprocessingText(OpcPackage& package) {
  const std::string main = package.MainPart();
  const std::vector<Relationship> rels = package.RelationshipsOf(main);
  ListNumbering lists;
  StyleNumbering styles;
  for (const Relationship& r : rels) {
    if (r.target.empty()) continue;
    if (r.type.ends_with("/numbering")) lists.Load(package, r.target);
    if (r.type.ends_with("/styles")) styles.Load(package, r.target);
  }
  TextSink out;
  ReadResult result;
  std::string error;
  if (!AppendPart(package, main, out, &lists, &styles, error)) {
    if (out.Empty()) return ReadResult::Failure(error);
    result.MarkPartial(error + "; the text stops there");
  }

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
    for (const std::string& part : partsOf(kind)) {
      if (!AppendPart(package, part, out, &lists, &styles, error)) result.MarkPartial(error);
    }
  }
  // Sections repeat headers and footers, often as separate parts with the
  // same words: each distinct text is given once.
  std::unordered_set<std::string> seen;
  for (const std::string_view kind : {"/header", "/footer"}) {
    for (const std::string& part : partsOf(kind)) {
      TextSink one;
      if (!AppendPart(package, part, one, &lists, &styles, error)) result.MarkPartial(error);
      std::string text = one.Take();
      if (text.find_first_not_of("\r\n\t ") == std::string::npos) continue;
      if (seen.contains(text)) continue;
      out.Append(text);
      seen.insert(std::move(text));
    }
  }
  return out.Finish(std::move(result));
}

}  // namespace scrivo::ooxml
