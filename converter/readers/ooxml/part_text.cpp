#include "converter/readers/ooxml/part_text.h"

#include <algorithm>

namespace scrivo::ooxml {
namespace {

// Vocabularies whose alternatives these readers read well: their text still
// lies in w:t and a:t (shapes, groups, canvases and the 2010 and 2012
// additions of Word, DrawingML and PowerPoint).
constexpr std::string_view kUnderstood[] = {
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing",
    "http://schemas.microsoft.com/office/word/2010/wordml",
    "http://schemas.microsoft.com/office/word/2012/wordml",
    "http://schemas.microsoft.com/office/drawing/2010/main",
    "http://schemas.microsoft.com/office/powerpoint/2010/main",
    "http://schemas.microsoft.com/office/powerpoint/2012/main",
};

// Declarations kept in scope at most; a hostile part declaring more is read
// as if the later ones named nothing understood.
constexpr std::size_t kMaxNamespaces = 4096;

}  // namespace

void MarkupCompatibility::StartNamespace(std::string_view prefix, std::string_view uri) {
  // Kept even past the cap (as an empty pair), so that every end has its start.
  if (namespaces_.size() < kMaxNamespaces)
    namespaces_.emplace_back(prefix, uri);
  else
    namespaces_.emplace_back();
}

void MarkupCompatibility::EndNamespace(std::string_view) {
  if (!namespaces_.empty()) namespaces_.pop_back();
}

bool MarkupCompatibility::Understood(std::string_view required) const {
  bool any = false;
  while (!required.empty()) {
    const std::size_t start = required.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) break;
    required.remove_prefix(start);
    const std::string_view prefix = required.substr(0, required.find_first_of(" \t\r\n"));
    required.remove_prefix(prefix.size());
    const auto declared =
        std::find_if(namespaces_.rbegin(), namespaces_.rend(),
                     [prefix](const auto& entry) { return entry.first == prefix; });
    if (declared == namespaces_.rend() || std::find(std::begin(kUnderstood), std::end(kUnderstood),
                                                    declared->second) == std::end(kUnderstood)) {
      return false;
    }
    any = true;
  }
  return any;
}

bool MarkupCompatibility::Start(const platform::xml::XmlName& name,
                                const platform::xml::XmlAttributes& attributes) {
  if (skipDepth_ > 0) {
    ++skipDepth_;
    return true;
  }
  if (name.ns != kMarkupCompatibility) return false;
  if (name.local == "AlternateContent") {
    chosen_.push_back(false);
  } else if ((name.local == "Choice" || name.local == "Fallback") && !chosen_.empty()) {
    const bool take = !chosen_.back() && (name.local == "Fallback" ||
                                          Understood(attributes.Get("Requires").value_or("")));
    if (take)
      chosen_.back() = true;
    else
      skipDepth_ = 1;
  }
  return true;
}

bool MarkupCompatibility::End(const platform::xml::XmlName& name) {
  if (skipDepth_ > 0) {
    --skipDepth_;
    return true;
  }
  if (name.ns != kMarkupCompatibility) return false;
  if (name.local == "AlternateContent" && !chosen_.empty()) chosen_.pop_back();
  return true;
}

}  // namespace scrivo::ooxml
