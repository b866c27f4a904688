// The reading order of a page: its positioned glyphs grouped into lines by
// baseline and direction, words split where the gap is wide against the font
// size, lines ordered top to bottom, and runs of lines that share a gutter
// read column by column when the columns hold running text (a table, whose
// cells are short, reads row by row; short blocks of wrapped words side by
// side, a flow chart's boxes and the labels between them, read block by
// block). Vertical text reads top to bottom, its columns right to left;
// rotated text reads along its own baseline.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "converter/readers/pdf/content_interpreter.h"

namespace scrivo::pdf {

// Writes the page's text: a CR LF, then its lines separated by CR LF. The
// glyphs are consumed.
void LayoutPage(std::vector<PositionedGlyph>& glyphs, TextSink& sink);

}  // namespace scrivo::pdf
