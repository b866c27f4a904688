// What the Office Open XML readers share: the markup-compatibility rule for
// the alternatives of mc:AlternateContent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xml/xml_parser.h"

namespace scrivo::ooxml {

inline constexpr std::string_view kMarkupCompatibility =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Markup compatibility (mc:AlternateContent): of its mc:Choice elements the
// first whose Requires names only namespaces these readers understand is
// read, else its mc:Fallback; the others are passed over whole, so that text
// written twice for older readers counts once and text a reader cannot see
// in a newer vocabulary (an emoji as w16se:symEx) comes from the fallback.
// A handler passes every event through it first and ignores the element
// when Start or End returns true.
class MarkupCompatibility {
 public:
  void StartNamespace(std::string_view prefix, std::string_view uri);
  void EndNamespace(std::string_view prefix);
  bool Start(const platform::xml::XmlName& name, const platform::xml::XmlAttributes& attributes);
  bool End(const platform::xml::XmlName& name);

 private:
  bool Understood(std::string_view required) const;

  std::vector<std::pair<std::string, std::string>> namespaces_;  // in scope, innermost last
  std::vector<bool> chosen_;  // open AlternateContent: an alternative was taken
  std::size_t skipDepth_ = 0;  // elements open inside an alternative passed over
};

}  // namespace scrivo::ooxml
