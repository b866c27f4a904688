// The text of a WordprocessingML package (docx, docm, dotx, dotm): the body,
// then the footnotes and the endnotes, then every distinct header and footer
// text once. nullopt when the main part cannot be read at all.
#pragma once

#include <optional>
#include <string>

#include "converter/readers/ooxml/opc_package.h"

namespace scrivo::ooxml {

std::optional<std::string> WordprocessingText(OpcPackage& package);

}  // namespace scrivo::ooxml
