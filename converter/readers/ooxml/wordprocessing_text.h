// The text of a WordprocessingML package (docx, docm, dotx, dotm): the body,
// then the footnotes and the endnotes, then every distinct header and footer
// text once. Fails when nothing of the main part can be read; partial when a
// part breaks off or is missing.
#pragma once

#include "converter/core/read_result.h"
#include "converter/readers/ooxml/opc_package.h"

namespace scrivo::ooxml {

ReadResult WordprocessingText(OpcPackage& package);

}  // namespace scrivo::ooxml
