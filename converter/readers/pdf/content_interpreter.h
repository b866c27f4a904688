// Text out of one page's content streams. Not a full interpreter: it follows
// the operators that move the text position or show text (and the graphics
// state that places them: cm, q/Q, form XObjects), decodes shown strings
// through the page's fonts, and either writes the text in content order,
// turning position changes into line breaks and spaces, or hands every glyph
// with its position to the page layout pass. Other graphics operators are
// passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "converter/core/text_sink.h"
#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/operand_stack.h"

namespace scrivo::pdf {

// Six numbers a b c d e f in PDF order.
struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
// m x n.
Matrix Multiply(const Matrix& m, const Matrix& n);

// One shown glyph in device space: its origin, where the pen ends after it,
// its font size there, and its text (UTF-8, may be empty).
struct PositionedGlyph {
  float x = 0, y = 0;
  float endX = 0, endY = 0;
  float size = 0;
  bool vertical = false;  // writing mode 1: the pen moves down
  // The direction of the text's baseline, counter-clockwise in whole degrees
  // (0 left to right, 90 upwards); within a few degrees of a quarter turn it
  // is that quarter turn.
  std::uint16_t degrees = 0;
  std::string text;
};

// The glyphs of a page in content order; when `limit` of them are waiting they
// are laid out and written, and the page goes on with the next ones.
struct PageGlyphs {
  std::vector<PositionedGlyph> glyphs;
  std::size_t limit = std::size_t{1} << 20;
};

// A form XObject ready to run: its content, /Matrix and resources.
struct FormXObject {
  std::string_view data;
  Matrix matrix;
  std::shared_ptr<const ResourceSet> resources;  // null: the caller's resources
};
// Finds form object n; false when n is no form.
using FormLoader = std::function<bool(std::int32_t n, FormXObject& form)>;

// A string or a TJ number waiting for its show operator.
struct PendingCode {
  ShownCode code;
  float adjustment = 0;  // a TJ number (thousandths of text space); code unused then
  bool isAdjustment = false;
};

// Form runs started and form content bytes they were given.
struct FormWork {
  std::size_t runs = 0;
  std::size_t bytes = 0;
};

// What the interpreter knows about the page so far; lives for one document and
// is reset at every page, so it may span several content streams of a page.
struct TextState {
  Matrix ctm, tm, tlm, trm;
  std::vector<Matrix> ctmStack;  // q/Q
  float tfs = 12;             // font size
  float spaceThreshold = 6;   // horizontal gap that makes a space
  float lineBase = 12;        // half of it is the vertical move that makes a line break
  float th = 100;             // horizontal scaling, percent
  float tc = 0, tw = 0, tl = 0, rise = 0;
  const PdfFont* font = nullptr;
  int encoding = 0;
  bool inText = false, inArray = false;
  std::string lastName;       // last /Name operand
  std::vector<PendingCode> pending;  // decoded codes waiting for their show operator
  std::size_t pendingBytes = 0;
  std::string lastShown;      // first 255 bytes of the previous show
  float startX = 0, startY = 0, endX = 0, endY = 0;
  OperandStack stack;
  // How the text is decoded; where the glyphs go (null: text in content
  // order to the output); how form XObjects are found (empty: not run).
  DecodeMode mode;
  PageGlyphs* glyphs = nullptr;
  FormLoader forms;
  std::vector<std::int32_t> activeForms;  // forms being run, against loops
  FormWork pageForms, documentForms;      // against forms that multiply
  // Glyphs the page showed, and those of them that gave text: glyphs shown
  // with none giving text are text the page's fonts cannot decode.
  std::size_t glyphsShown = 0, glyphsWithText = 0;
  // Forms whose run showed nothing and drew no other form: running them again
  // would show nothing either.
  std::unordered_set<std::int32_t> inertForms;

  // Back to the start of a page, keeping mode, glyph sink, form loader and the
  // document's form records.
  void Reset();
};

// Interprets one content stream. In content order (no glyph sink) writes the
// text to `sink`; the layout pass writes through it too. Stops when the sink
// is full; returns the bytes written.
std::size_t ExtractPageText(std::string_view data, TextSink& sink, const ResourceSet* resources, TextState& state);

}  // namespace scrivo::pdf
