// The text of a PresentationML package (pptx, pptm, potx, ppsx): the slides
// in presentation order, each slide's text frames in reading order (top to
// bottom, left to right, where every frame has its own place; else in the
// order they were drawn) with paragraphs as lines and table cells separated
// by tabs, one row per line; then its notes, and an empty line after each
// slide. Slide numbers, dates
// and footers (placeholders repeated on every slide), layouts and masters
// are left out. Fails when the slide list cannot be read; partial when a
// slide or notes part breaks off.
#pragma once

#include "converter/core/read_result.h"
#include "converter/readers/ooxml/opc_package.h"

namespace scrivo::ooxml {

ReadResult PresentationText(OpcPackage& package);

}  // namespace scrivo::ooxml
