// Text out of one page's content streams. Not a full interpreter: it follows
// the operators that move the text position or show text, decodes shown
// strings through the page's fonts, and turns position changes into line
// breaks and spaces. Graphics operators are passed over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "converter/readers/pdf/operand_stack.h"

namespace scrivo::pdf {

struct PdfFont;
struct ResourceSet;

// Six numbers a b c d e f in PDF order.
struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
// m x n.
Matrix Multiply(const Matrix& m, const Matrix& n);

// What the interpreter knows about the page so far; lives for one document and
// is reset at every page, so it may span several content streams of a page.
struct TextState {
  Matrix ctm, savedCtm, tm, tlm, trm;
  float tfs = 12;             // font size
  float spaceThreshold = 6;   // horizontal gap that makes a space
  float lineBase = 12;        // half of it is the vertical move that makes a line break
  float th = 100;             // horizontal scaling, percent
  float tc = 0, tw = 0, tl = 0;
  float tjAdjust = 0;         // sum of the numbers of the current TJ array
  const PdfFont* font = nullptr;
  int encoding = 0;
  bool inText = false, inLiteral = false, inHex = false, inArray = false;
  std::string lastName;       // last /Name operand
  std::string pending;        // decoded bytes waiting for their show operator
  std::string lastShown;      // first 255 bytes of the previous show
  float startX = 0, startY = 0, endX = 0, endY = 0;
  OperandStack stack;
  // String decoding in progress.
  int identityHigh = -1;      // first byte of a two-byte code in a literal string
  bool trailNext = false;     // the next byte is the trail of a Shift_JIS pair
  int hexDigits = 0;          // hex digits of the code being read
  unsigned hexValue = 0;

  void Reset() { *this = TextState(); }
};

// Interprets one content stream, appending text to `out` while out.size() stays
// below `capacity`. Returns the bytes appended.
std::size_t ExtractPageText(std::string_view data, std::string& out, std::size_t capacity,
                            const ResourceSet* resources, TextState& state);

// Advance of a shown text in text space (0 without a font).
float ShowWidth(const PdfFont* font, std::string_view text, const TextState& state);

}  // namespace scrivo::pdf
