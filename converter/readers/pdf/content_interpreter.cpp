#include "converter/readers/pdf/content_interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "converter/readers/pdf/page_layout.h"
#include "converter/readers/pdf/text_limits.h"
#include "converter/readers/pdf/tokens.h"

namespace scrivo::pdf {

Matrix Multiply(const Matrix& m, const Matrix& n) {
  return {m.a * n.a + m.b * n.c,         m.a * n.b + m.b * n.d,         m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d,         m.e * n.a + m.f * n.c + n.e,   m.e * n.b + m.f * n.d + n.f};
}

void TextState::Reset() {
  TextState fresh;
  fresh.mode = mode;
  fresh.glyphs = glyphs;
  fresh.forms = std::move(forms);
  fresh.documentForms = documentForms;
  fresh.inertForms = std::move(inertForms);
  *this = std::move(fresh);
}

namespace {

// The six operands a b c d e f of a matrix operator, last pushed first popped.
Matrix PopMatrix(OperandStack& stack) {
  Matrix m;
  m.f = stack.Pop();
  m.e = stack.Pop();
  m.d = stack.Pop();
  m.c = stack.Pop();
  m.b = stack.Pop();
  m.a = stack.Pop();
  return m;
}

// Text turned less than this far from a quarter turn (a skewed scan's
// words) is read with the page's straight text.
constexpr float kStraightDegrees = 3.0f;

std::uint16_t BaselineDegrees(const Matrix& m) {
  const float angle = std::atan2(m.b, m.a) * (180.0f / 3.14159265f);
  if (!std::isfinite(angle)) return 0;
  const float quarter = std::round(angle / 90.0f) * 90.0f;
  const long degrees = std::fabs(angle - quarter) < kStraightDegrees ? std::lround(quarter) : std::lround(angle);
  return static_cast<std::uint16_t>((degrees % 360 + 360) % 360);
}

bool IsNumberChar(char c) { return IsDigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }
bool IsRegular(char c) {
  const auto u = static_cast<unsigned char>(c);
  return !IsSpace(u) && c != '/' && c != '(' && c != ')' && c != '<' && c != '>' && c != '[' && c != ']' &&
         c != '{' && c != '}' && c != '%' && c != '\0';
}

class Interpreter {
 public:
  Interpreter(std::string_view data, TextSink& sink, const ResourceSet* resources, TextState& s)
      : d_(data), sink_(sink), res_(resources), s_(s), start_(sink.Size()) {}

  std::size_t Run() {
    std::size_t p = 0;
    while (p < d_.size() && !sink_.Full()) p = s_.inText ? InsideText(p) : OutsideText(p);
    return sink_.Size() - start_;
  }

 private:
  char At(std::size_t p) const { return p < d_.size() ? d_[p] : '\0'; }
  bool NumberStart(std::size_t p) const {
    const char c = At(p);
    if (IsDigit(static_cast<unsigned char>(c))) return true;
    // "-5", "+5", and the leading-point forms ".5" and "-.5"
    if (c == '-' || c == '.' || c == '+') {
      const char n = At(p + 1);
      return IsDigit(static_cast<unsigned char>(n)) || (c != '.' && n == '.' && IsDigit(static_cast<unsigned char>(At(p + 2))));
    }
    return false;
  }
  // An operator of one or two letters at p, standing alone.
  bool Operator(std::size_t p, std::string_view op) const {
    return d_.substr(p).starts_with(op) && (p == 0 || !IsRegular(d_[p - 1])) && !IsRegular(At(p + op.size()));
  }

  // A number of the forms content streams use ("-12", "3.25", ".5", "+1."):
  // digits gathered as an integer over a power of ten; anything stranger
  // ("1e5", "1-2", signs inside) through strtof as PDF readers have it.
  std::size_t ReadNumber(std::size_t p, float& value) const {
    const std::size_t start = p;
    while (p < d_.size() && IsNumberChar(d_[p])) ++p;
    std::string_view t = d_.substr(start, p - start);
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
      negative = t[0] == '-';
      t.remove_prefix(1);
    }
    std::uint64_t digits = 0;
    int decimals = -1;
    bool simple = !t.empty() && t.size() <= 18;
    for (char c : t) {
      if (c == '.' && decimals < 0) {
        decimals = 0;
      } else if (c >= '0' && c <= '9') {
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        if (decimals >= 0) ++decimals;
      } else {
        simple = false;
        break;
      }
    }
    if (simple) {
      static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                           1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
      const double v = static_cast<double>(digits) / kPowers[decimals > 0 ? decimals : 0];
      value = static_cast<float>(negative ? -v : v);
      return p;
    }
    char buf[64];
    const std::size_t n = std::min(p - start, sizeof buf - 1);
    d_.copy(buf, n, start);
    buf[n] = '\0';
    char* end = nullptr;
    value = std::strtof(buf, &end);
    if (end == buf || !std::isfinite(value)) value = 0;
    return p;
  }

  void Emit(std::string_view bytes) {
    shows_ = true;
    if (s_.glyphs) return;  // the layout pass writes the page
    sink_.Append(bytes);
  }

  void ComputeTrm() {
    const Matrix scale{s_.tfs * s_.th * 0.01f, 0, 0, s_.tfs, 0, s_.rise};
    s_.trm = Multiply(Multiply(scale, s_.tm), s_.ctm);
  }

  std::size_t ReadName(std::size_t p) {
    std::size_t q = p + 1;
    while (q < d_.size() && IsRegular(d_[q]) && q - p < 127) ++q;
    s_.lastName.assign(d_.substr(p, q - p));
    return q;
  }

  // Operators the graphics state shares inside and outside text objects.
  // Returns the position after the operator, or p when there is none at p.
  std::size_t StateOperator(std::size_t p) {
    const char c = d_[p];
    if (c == 'q' && Operator(p, "q")) {
      if (s_.ctmStack.size() < text_limits::kMaxSavedStates) s_.ctmStack.push_back(s_.ctm);
      return p + 1;
    }
    if (c == 'Q' && Operator(p, "Q")) {
      if (!s_.ctmStack.empty()) {
        s_.ctm = s_.ctmStack.back();
        s_.ctmStack.pop_back();
      }
      return p + 1;
    }
    if (c == 'c' && Operator(p, "cm")) {
      s_.ctm = Multiply(PopMatrix(s_.stack), s_.ctm);
      return p + 2;
    }
    if (c == 'D' && Operator(p, "Do")) {
      shows_ = true;  // a form drawn from here may show text
      RunForm(s_.lastName);
      return p + 2;
    }
    if (c == 'B' && Operator(p, "BI")) return SkipInlineImage(p + 2);
    if (c == '/') return ReadName(p);
    if (c == '%') {
      while (p < d_.size() && d_[p] != '\r' && d_[p] != '\n') ++p;
      return p;
    }
    if (c == 'T' && p + 1 < d_.size() && !IsRegular(At(p + 2))) {
      // Text state operators hold outside text objects too.
      switch (d_[p + 1]) {
        case 'L': s_.tl = s_.stack.Pop(); return p + 2;
        case 'c': s_.tc = s_.stack.Pop(); return p + 2;
        case 'w': s_.tw = s_.stack.Pop(); return p + 2;
        case 'z': s_.th = s_.stack.Pop(); return p + 2;
        case 's': s_.rise = s_.stack.Pop(); return p + 2;
        case 'r': s_.stack.Pop(); return p + 2;
        case 'f': SetFont(); return p + 2;
        default: break;
      }
    }
    return p;
  }

  // Image data between ID and EI is binary: passed over whole.
  std::size_t SkipInlineImage(std::size_t p) {
    const std::size_t id = d_.find("ID", p);
    if (id == std::string_view::npos) return d_.size();
    for (std::size_t q = id + 3; q + 2 <= d_.size(); ++q) {
      if (d_[q] == 'E' && d_[q + 1] == 'I' && IsSpace(static_cast<unsigned char>(d_[q - 1])) && !IsRegular(At(q + 2))) {
        return q + 2;
      }
    }
    return d_.size();
  }

  // Within the page's and the document's form work; counts a run of `bytes`.
  bool FormWorkLeft(std::size_t bytes) {
    FormWork& page = s_.pageForms;
    FormWork& document = s_.documentForms;
    // A bound is checked before a run, so one form, however long, still runs.
    if (page.runs >= text_limits::kMaxFormRunsPerPage || page.bytes >= text_limits::kMaxFormBytesPerPage ||
        document.runs >= text_limits::kMaxFormRunsPerDocument || document.bytes >= text_limits::kMaxFormBytesPerDocument) {
      return false;
    }
    ++page.runs;
    ++document.runs;
    page.bytes += bytes;
    document.bytes += bytes;
    return true;
  }

  void RunForm(const std::string& name) {
    if (!res_ || !s_.forms) return;
    const std::int32_t n = res_->FindXObject(name);
    if (n == 0 || s_.activeForms.size() >= text_limits::kMaxFormDepth || s_.inertForms.contains(n) ||
        std::find(s_.activeForms.begin(), s_.activeForms.end(), n) != s_.activeForms.end()) {
      return;
    }
    FormXObject form;
    if (!s_.forms(n, form) || !FormWorkLeft(form.data.size())) return;
    // The form runs in a graphics state of its own, as inside q ... Q. Codes
    // waiting for their show operator and the document's inert forms are
    // moved, not copied, at every run.
    std::vector<PendingCode> pending = std::move(s_.pending);
    std::unordered_set<std::int32_t> inert = std::move(s_.inertForms);
    s_.pending.clear();
    s_.inertForms.clear();
    TextState saved = s_;
    saved.pending = std::move(pending);
    s_.inertForms = std::move(inert);
    s_.ctm = Multiply(form.matrix, s_.ctm);
    s_.inText = false;
    s_.inArray = false;
    s_.pendingBytes = 0;
    s_.stack.Reset();
    s_.activeForms.push_back(n);
    const ResourceSet* resources = form.resources ? form.resources.get() : res_;
    Interpreter inner(form.data, sink_, resources, s_);
    inner.Run();
    // What was shown inside stays known to the duplicate test; the form
    // records are the document's.
    saved.lastShown = std::move(s_.lastShown);
    saved.startX = s_.startX;
    saved.startY = s_.startY;
    saved.endX = s_.endX;
    saved.endY = s_.endY;
    saved.pageForms = s_.pageForms;
    saved.documentForms = s_.documentForms;
    saved.glyphsShown = s_.glyphsShown;
    saved.glyphsWithText = s_.glyphsWithText;
    saved.inertForms = std::move(s_.inertForms);
    if (!inner.shows_ && !sink_.Full()) saved.inertForms.insert(n);
    s_ = std::move(saved);
  }

  void SetFont() {
    const float size = s_.stack.Pop();
    s_.tfs = size;
    s_.lineBase = size;
    s_.spaceThreshold = 0.24f * size;
    s_.font = res_ ? res_->Find(s_.lastName) : nullptr;
    s_.encoding = s_.font ? s_.font->encoding : 0;
  }

  std::size_t OutsideText(std::size_t p) {
    const char c = d_[p];
    if (c == 'B' && Operator(p, "BT")) {
      s_.inText = true;
      s_.tm = s_.tlm = Matrix{};
      return p + 2;
    }
    if (NumberStart(p)) {
      float v;
      p = ReadNumber(p, v);
      s_.stack.Push(v);
      return p;
    }
    if (c == '(') return SkipLiteral(p + 1);
    if (c == '<' && At(p + 1) != '<') {
      const std::size_t end = d_.find('>', p);
      return end == std::string_view::npos ? d_.size() : end + 1;
    }
    const std::size_t q = StateOperator(p);
    return q != p ? q : p + 1;
  }

  std::size_t SkipLiteral(std::size_t p) {
    int depth = 1;
    while (p < d_.size()) {
      const char c = d_[p++];
      if (c == '\\') {
        ++p;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        break;
      }
    }
    return std::min(p, d_.size());
  }

  void AddCodes(std::string_view bytes, bool hex) {
    codes_.clear();
    DecodeString(s_.font, bytes, hex, s_.mode, codes_);
    for (ShownCode& code : codes_) {
      if (s_.pending.size() >= text_limits::kMaxPendingCodes) break;
      s_.pending.push_back({std::move(code), 0, false});
    }
  }

  // A literal string from just after "(": balanced parentheses belong to it.
  std::size_t LiteralString(std::size_t p) {
    std::string& bytes = bytes_;
    bytes.clear();
    int depth = 1;
    const auto add = [&bytes](char b) {
      if (bytes.size() < text_limits::kMaxStringBytes) bytes.push_back(b);
    };
    while (p < d_.size()) {
      const char c = d_[p++];
      if (c == ')' && --depth == 0) break;
      if (c == '(') ++depth;
      if (c != '\\') {
        add(c);
        continue;
      }
      if (p >= d_.size()) break;
      const char e = d_[p++];
      switch (e) {
        case 'n': add('\n'); break;
        case 'r': add('\r'); break;
        case 't': add('\t'); break;
        case 'b': add('\b'); break;
        case 'f': add('\f'); break;
        case '\r':
          if (At(p) == '\n') ++p;
          break;
        case '\n':
          break;
        default:
          if (e >= '0' && e <= '7') {
            unsigned v = static_cast<unsigned>(e - '0');
            for (int i = 0; i < 2 && At(p) >= '0' && At(p) <= '7'; ++i) v = v * 8 + static_cast<unsigned>(At(p++) - '0');
            add(static_cast<char>(v & 0xFF));
          } else {
            add(e);
          }
      }
    }
    AddCodes(bytes, false);
    return p;
  }

  std::size_t HexString(std::size_t p) {
    std::string& bytes = bytes_;
    bytes.clear();
    int high = -1;
    while (p < d_.size() && d_[p] != '>') {
      const int digit = HexDigitValue(static_cast<unsigned char>(d_[p++]));
      if (digit < 0) continue;  // line breaks and blanks between digits
      if (high < 0) {
        high = digit;
      } else {
        if (bytes.size() < text_limits::kMaxStringBytes) bytes.push_back(static_cast<char>(high << 4 | digit));
        high = -1;
      }
    }
    // An odd last digit is the high half of a byte.
    if (high >= 0) bytes.push_back(static_cast<char>(high << 4));
    AddCodes(bytes, true);
    return std::min(p + 1, d_.size());
  }

  // Shows the pending codes from the current text matrix; returns their text.
  std::string Place() {
    shows_ = true;
    std::string text;
    const bool vertical = s_.font && s_.font->vertical;
    const float scale = s_.th * 0.01f;
    // Text space to device space; only its translation moves along the show.
    Matrix m = Multiply(s_.tm, s_.ctm);
    const float size = std::fabs(s_.tfs) * std::hypot(m.c, m.d);
    const std::uint16_t degrees = BaselineDegrees(m);
    const auto move = [&](float tx, float ty) {
      s_.tm.e += tx * s_.tm.a + ty * s_.tm.c;
      s_.tm.f += tx * s_.tm.b + ty * s_.tm.d;
      m.e += tx * m.a + ty * m.c;
      m.f += tx * m.b + ty * m.d;
    };
    for (PendingCode& item : s_.pending) {
      if (item.isAdjustment) {
        const float shift = -item.adjustment * 0.001f * s_.tfs;
        if (vertical) {
          move(0, shift);
        } else {
          move(shift * scale, 0);
        }
        // A wide gap inside a TJ array separates words.
        if (!s_.glyphs && item.adjustment < -220) text.push_back(' ');
        continue;
      }
      const ShownCode& code = item.code;
      ++s_.glyphsShown;
      if (!code.text.empty()) ++s_.glyphsWithText;
      const float extra = s_.tc + (code.wordSpace ? s_.tw : 0);
      float tx = 0, ty = 0;
      if (vertical) {
        ty = -s_.tfs + extra;
      } else {
        tx = (code.width * 0.001f * s_.tfs + extra) * scale;
      }
      if (s_.glyphs) {
        PositionedGlyph g;
        g.x = m.e + s_.rise * m.c;
        g.y = m.f + s_.rise * m.d;
        g.endX = g.x + tx * m.a + ty * m.c;
        g.endY = g.y + tx * m.b + ty * m.d;
        g.size = size;
        g.vertical = vertical;
        g.degrees = degrees;
        g.text = std::move(item.code.text);
        if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.endX) || !std::isfinite(g.endY) ||
            !std::isfinite(g.size)) {
          // Overflowing matrices place nothing: the layout pass sorts by these.
          g.x = g.y = g.endX = g.endY = g.size = 0;
        }
        // A page of more glyphs than the limit is laid out in parts.
        if (s_.glyphs->glyphs.size() >= s_.glyphs->limit) LayoutPage(s_.glyphs->glyphs, sink_);
        s_.glyphs->glyphs.push_back(std::move(g));
      } else {
        text += code.text;
      }
      move(tx, ty);
    }
    s_.pending.clear();
    return text;
  }

  void Show() {
    ComputeTrm();
    const float x = s_.trm.e, y = s_.trm.f;
    if (s_.glyphs) {
      Place();
      return;
    }
    // The same text again where the last one started, the pen not having moved
    // on to where it ended: a fake bold or a shadow, shown once.
    const Matrix before = s_.tm;
    std::string text = Place();
    if (std::fabs(s_.startX - x) < 4 && std::fabs(s_.startY - y) < 4 && text == s_.lastShown &&
        std::hypot(x - s_.startX, y - s_.startY) <= std::hypot(x - s_.endX, y - s_.endY)) {
      s_.tm = before;
      return;
    }
    if (std::fabs(s_.endY - y) > 0.5f * s_.lineBase) Emit("\r\n");
    if (y == s_.endY && x - s_.endX > s_.spaceThreshold) Emit(" ");
    s_.startX = x;
    s_.startY = y;
    Emit(text);
    s_.lastShown.assign(text, 0, 255);
    ComputeTrm();
    s_.endX = s_.trm.e;
    s_.endY = s_.trm.f;
  }

  void NextLineShow() {
    Emit("\r\n");
    s_.tlm.e -= s_.tl * s_.tlm.c;
    s_.tlm.f -= s_.tl * s_.tlm.d;
    s_.tm = s_.tlm;
    ComputeTrm();
    s_.startX = s_.trm.e;
    s_.startY = s_.trm.f;
    const std::string text = Place();
    Emit(text);
    s_.lastShown.assign(text, 0, 255);
    ComputeTrm();
    s_.endX = s_.trm.e;
    s_.endY = s_.trm.f;
  }

  // An inline dictionary (marked-content properties): passed over whole, so
  // that an /ActualText inside it is not taken for shown text.
  std::size_t SkipDictionary(std::size_t p) {
    int depth = 0;
    while (p < d_.size()) {
      if (d_[p] == '(') {
        p = SkipLiteral(p + 1);
      } else if (d_[p] == '<' && At(p + 1) == '<') {
        ++depth;
        p += 2;
      } else if (d_[p] == '>' && At(p + 1) == '>') {
        p += 2;
        if (--depth == 0) return p;
      } else {
        ++p;
      }
    }
    return d_.size();
  }

  std::size_t InsideText(std::size_t p) {
    const char c = d_[p];
    const char n = At(p + 1);
    switch (c) {
      case 'E':
        if (n != 'T') return p + 1;
        s_.inText = false;
        if (!s_.pending.empty()) Emit(Place());
        return p + 2;
      case '(':
        return LiteralString(p + 1);
      case '<':
        if (n == '<') return SkipDictionary(p);
        return HexString(p + 1);
      case '[':
        s_.inArray = true;
        return p + 1;
      case ']':
        s_.inArray = false;
        return p + 1;
      case '\'':
        NextLineShow();
        return p + 1;
      case '"':
        s_.tc = s_.stack.Pop();
        s_.tw = s_.stack.Pop();
        NextLineShow();
        return p + 1;
      case 'T':
        if (const std::size_t q = TextOperator(p, n); q != p) return q;
        break;
      default:
        break;
    }
    if (NumberStart(p)) {
      float v;
      p = ReadNumber(p, v);
      if (s_.inArray) {
        if (s_.pending.size() < text_limits::kMaxPendingCodes) s_.pending.push_back({{}, v, true});
      } else {
        s_.stack.Push(v);
      }
      return p;
    }
    const std::size_t q = StateOperator(p);
    return q != p ? q : p + 1;
  }

  // Returns p when the bytes at p are no text operator.
  std::size_t TextOperator(std::size_t p, char n) {
    switch (n) {
      case 'd':
      case 'D': {
        const float ty = s_.stack.Pop();
        const float tx = s_.stack.Pop();
        // The move is in the units of the line matrix.
        s_.tlm.e += tx * s_.tlm.a + ty * s_.tlm.c;
        s_.tlm.f += tx * s_.tlm.b + ty * s_.tlm.d;
        s_.tm = s_.tlm;
        if (n == 'D') s_.tl = -ty;
        return p + 2;
      }
      case 'm':
        s_.tlm = PopMatrix(s_.stack);
        s_.tm = s_.tlm;
        return p + 2;
      case '*':
        Emit("\r\n");
        s_.tlm.e -= s_.tl * s_.tlm.c;
        s_.tlm.f -= s_.tl * s_.tlm.d;
        s_.tm = s_.tlm;
        ComputeTrm();
        s_.startX = s_.endX = s_.trm.e;
        s_.startY = s_.endY = s_.trm.f;
        return p + 2;
      case 'j':
      case 'J':
        Show();
        return p + 2;
      default:
        return StateOperator(p);
    }
  }

  std::string_view d_;
  TextSink& sink_;
  const ResourceSet* res_;
  TextState& s_;
  std::size_t start_;
  std::string bytes_;
  std::vector<ShownCode> codes_;
  bool shows_ = false;  // text was shown or placed, or a form drawn
};

}  // namespace

std::size_t ExtractPageText(std::string_view data, TextSink& sink, const ResourceSet* resources, TextState& state) {
  return Interpreter(data, sink, resources, state).Run();
}

}  // namespace scrivo::pdf
