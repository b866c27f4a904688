#include "converter/readers/pdf/content_interpreter.h"

#include <cmath>
#include <cstdlib>

#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/pdf_limits.h"
#include "converter/readers/pdf/tokens.h"
#include "platform/cp932/cp932.h"

namespace scrivo::pdf {

Matrix Multiply(const Matrix& m, const Matrix& n) {
  return {m.a * n.a + m.b * n.c,         m.a * n.b + m.b * n.d,         m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d,         m.e * n.a + m.f * n.c + n.e,   m.e * n.b + m.f * n.d + n.f};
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

}  // namespace

float ShowWidth(const PdfFont* font, std::string_view text, const TextState& s) {
  if (!font) return 0;
  float sum = 0;
  int count = 0, spaces = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t code = static_cast<unsigned char>(text[i]);
    if (platform::cp932::IsLeadByte(static_cast<std::uint8_t>(code)) && i + 1 < text.size()) {
      code = code << 8 | static_cast<unsigned char>(text[++i]);
    }
    sum += static_cast<float>(CodeWidth(*font, code)) * 0.001f;
    ++count;
    if (code == 32) ++spaces;
  }
  return s.th * 0.01f * (static_cast<float>(count) * s.tc + static_cast<float>(spaces) * s.tw +
                         s.tfs * (sum - s.tjAdjust * 0.001f));
}

namespace {

bool IsNumberChar(char c) { return IsDigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

class Interpreter {
 public:
  Interpreter(std::string_view data, std::string& out, std::size_t capacity, const ResourceSet* resources,
              TextState& s)
      : d_(data), out_(out), cap_(capacity), res_(resources), s_(s), start_(out.size()) {}

  std::size_t Run() {
    std::size_t p = 0;
    while (p < d_.size() && out_.size() < cap_) {
      if (!s_.inText) {
        p = OutsideText(p);
      } else if (s_.inLiteral) {
        p = LiteralByte(p);
      } else if (s_.inHex) {
        p = HexChar(p);
      } else {
        p = InsideText(p);
      }
    }
    return out_.size() - start_;
  }

 private:
  char At(std::size_t p) const { return p < d_.size() ? d_[p] : '\0'; }
  bool NumberStart(std::size_t p) const {
    const char c = At(p);
    if (IsDigit(static_cast<unsigned char>(c))) return true;
    // "-5", and the leading-point forms ".5" and "-.5"
    if (c == '-' || c == '.') {
      const char n = At(p + 1);
      return IsDigit(static_cast<unsigned char>(n)) || (c == '-' && n == '.' && IsDigit(static_cast<unsigned char>(At(p + 2))));
    }
    return false;
  }

  std::size_t ReadNumber(std::size_t p, float& value) const {
    char buf[256];
    std::size_t n = 0;
    while (p < d_.size() && IsNumberChar(d_[p])) {
      if (n < sizeof buf - 1) buf[n++] = d_[p];
      ++p;
    }
    buf[n] = '\0';
    char* end = nullptr;
    value = std::strtof(buf, &end);
    if (end == buf) value = 0;
    return p;
  }

  void Emit(std::string_view bytes) {
    const std::size_t room = cap_ > out_.size() ? cap_ - out_.size() : 0;
    out_.append(bytes.substr(0, std::min(room, bytes.size())));
  }

  void ComputeTrm() {
    const Matrix scale{s_.tfs * s_.th * 0.01f, 0, 0, s_.tfs, 0, 0};
    s_.trm = Multiply(Multiply(scale, s_.tm), s_.ctm);
  }

  std::size_t OutsideText(std::size_t p) {
    const char c = d_[p];
    if (c == 'B' && At(p + 1) == 'T') {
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
    if ((c == 'q' || c == 'Q') && IsSpace(static_cast<unsigned char>(At(p + 1)))) {
      if (c == 'q') s_.savedCtm = s_.ctm;
      else s_.ctm = s_.savedCtm;
      return p + 1;
    }
    if (c == 'c' && At(p + 1) == 'm') {
      s_.ctm = Multiply(PopMatrix(s_.stack), s_.ctm);
      return p + 2;
    }
    return p + 1;
  }

  void AddPending(std::string_view bytes) {
    if (s_.pending.size() + bytes.size() <= limits::kMaxPendingText) s_.pending.append(bytes);
  }

  // One byte of a literal string, or of a hex string when not Identity.
  void DecodeByte(std::uint8_t b, bool hex) {
    std::string bytes;
    if (s_.encoding == kEncodingIdentity && s_.font) {
      if (s_.identityHigh < 0) {
        s_.identityHigh = b;
        return;
      }
      AppendIdentityCode(*s_.font, static_cast<std::uint32_t>(s_.identityHigh) << 8 | b, bytes);
      s_.identityHigh = -1;
    } else if (s_.trailNext) {
      bytes.push_back(static_cast<char>(b));
      s_.trailNext = false;
    } else {
      s_.trailNext = AppendSimpleByte(s_.font, b, hex, bytes);
    }
    AddPending(bytes);
  }

  std::size_t LiteralByte(std::size_t p) {
    const char c = d_[p++];
    if (c == ')') {
      s_.inLiteral = false;
      s_.trailNext = false;
      return p;
    }
    if (c != '\\') {
      DecodeByte(static_cast<std::uint8_t>(c), false);
      return p;
    }
    if (p >= d_.size()) return p;
    const char e = d_[p++];
    switch (e) {
      case 'n': DecodeByte('\n', false); break;
      case 'r': DecodeByte('\r', false); break;
      case 't': DecodeByte('\t', false); break;
      case 'b': DecodeByte('\b', false); break;
      case 'f': DecodeByte('\f', false); break;
      case '\r':
        if (At(p) == '\n') ++p;
        break;
      case '\n':
        break;
      default:
        if (e >= '0' && e <= '7') {
          unsigned v = static_cast<unsigned>(e - '0');
          for (int i = 0; i < 2 && At(p) >= '0' && At(p) <= '7'; ++i) v = v * 8 + static_cast<unsigned>(At(p++) - '0');
          DecodeByte(static_cast<std::uint8_t>(v & 0xFF), false);
        } else {
          DecodeByte(static_cast<std::uint8_t>(e), false);
        }
    }
    return p;
  }

  std::size_t HexChar(std::size_t p) {
    const bool identity = s_.encoding == kEncodingIdentity && s_.font;
    const char c = d_[p];
    if (c == '>') {
      // An odd last digit is the high half of a byte.
      if (!identity && s_.hexDigits == 1) DecodeByte(static_cast<std::uint8_t>(s_.hexValue << 4), true);
      s_.inHex = false;
      s_.trailNext = false;
      s_.hexDigits = 0;
      s_.hexValue = 0;
      return p + 1;
    }
    const int digit = HexDigitValue(static_cast<unsigned char>(c));
    if (digit < 0) return p + 1;  // line breaks and blanks between digits
    s_.hexValue = s_.hexValue << 4 | static_cast<unsigned>(digit);
    ++s_.hexDigits;
    if (identity && s_.hexDigits == 4) {
      std::string bytes;
      AppendIdentityCode(*s_.font, s_.hexValue & 0xFFFF, bytes);
      AddPending(bytes);
      s_.hexDigits = 0;
      s_.hexValue = 0;
    } else if (!identity && s_.hexDigits == 2) {
      DecodeByte(static_cast<std::uint8_t>(s_.hexValue & 0xFF), true);
      s_.hexDigits = 0;
      s_.hexValue = 0;
    }
    return p + 1;
  }

  // The pending text up to its first NUL, and the pending text emptied.
  std::string TakePending() {
    std::string text(s_.pending, 0, s_.pending.find('\0'));
    s_.pending.clear();  // keeps its buffer for the next strings
    return text;
  }

  void Show() {
    const std::string text = TakePending();
    ComputeTrm();
    const float x = s_.trm.e, y = s_.trm.f;
    if (std::fabs(s_.startX - x) < 4 && std::fabs(s_.startY - y) < 4 && text == s_.lastShown) {
      s_.tjAdjust = 0;  // the same text again at the same place: a fake bold or a shadow
      return;
    }
    if (std::fabs(s_.endY - y) > 0.5f * s_.lineBase) Emit("\r\n");
    if (y == s_.endY && x - s_.endX > s_.spaceThreshold) Emit(" ");
    s_.startX = x;
    s_.startY = y;
    Emit(text);
    s_.lastShown.assign(text, 0, 255);
    s_.tm.e += ShowWidth(s_.font, text, s_);
    ComputeTrm();
    s_.endX = s_.trm.e;
    s_.endY = s_.trm.f;
    s_.tjAdjust = 0;
  }

  void NextLineShow() {
    Emit("\r\n");
    s_.tlm.f -= s_.tl;
    s_.tm = s_.tlm;
    ComputeTrm();
    s_.startX = s_.trm.e;
    s_.startY = s_.trm.f;
    const std::string text = TakePending();
    Emit(text);
    s_.lastShown.assign(text, 0, 255);
    s_.tm.e += ShowWidth(s_.font, text, s_);
    ComputeTrm();
    s_.endX = s_.trm.e;
    s_.endY = s_.trm.f;
    s_.tjAdjust = 0;
  }

  // An inline dictionary (marked-content properties): passed over whole, so
  // that an /ActualText inside it is not taken for shown text.
  std::size_t SkipDictionary(std::size_t p) {
    int depth = 0;
    while (p < d_.size()) {
      if (d_[p] == '(') {
        // Literal strings may hold brackets.
        ++p;
        while (p < d_.size() && d_[p] != ')') p += d_[p] == '\\' ? 2 : 1;
        ++p;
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
        if (!s_.pending.empty()) Emit(TakePending());
        return p + 2;
      case '(':
        s_.inLiteral = true;
        s_.identityHigh = -1;
        s_.trailNext = false;
        return p + 1;
      case '<':
        if (n == '<') return SkipDictionary(p);
        s_.inHex = true;
        s_.hexDigits = 0;
        s_.hexValue = 0;
        s_.trailNext = false;
        return p + 1;
      case '[':
        s_.inArray = true;
        return p + 1;
      case ']':
        s_.inArray = false;
        return p + 1;
      case '/': {
        std::size_t q = p;
        while (q < d_.size() && !IsSpace(static_cast<unsigned char>(d_[q])) && q - p < 127) ++q;
        s_.lastName.assign(d_.substr(p, q - p));
        return q;
      }
      case '%':
        while (p < d_.size() && d_[p] != '\r' && d_[p] != '\n') ++p;
        return p;
      case '\'':
        NextLineShow();
        return p + 1;
      case '"':
        s_.tc = s_.stack.Pop();
        s_.tw = s_.stack.Pop();
        NextLineShow();
        return p + 1;
      case 'T':
        return TextOperator(p, n);
      default:
        break;
    }
    if (NumberStart(p)) {
      float v;
      p = ReadNumber(p, v);
      if (s_.inArray) {
        if (v < -220) AddPending(" ");
        s_.tjAdjust += v;
      } else {
        s_.stack.Push(v);
      }
      return p;
    }
    return p + 1;
  }

  std::size_t TextOperator(std::size_t p, char n) {
    switch (n) {
      case 'd':
      case 'D': {
        const float ty = s_.stack.Pop();
        const float tx = s_.stack.Pop();
        s_.tlm.e += tx;
        s_.tlm.f += ty;
        s_.tm = s_.tlm;
        if (n == 'D') s_.tl = -ty;
        break;
      }
      case 'm': {
        const Matrix m = PopMatrix(s_.stack);
        s_.tlm = m;
        s_.tm = m;
        break;
      }
      case '*':
        Emit("\r\n");
        s_.tlm.f -= s_.tl;
        s_.tm = s_.tlm;
        ComputeTrm();
        s_.startX = s_.endX = s_.trm.e;
        s_.startY = s_.endY = s_.trm.f;
        break;
      case 'L': s_.tl = s_.stack.Pop(); break;
      case 'c': s_.tc = s_.stack.Pop(); break;
      case 'w': s_.tw = s_.stack.Pop(); break;
      case 'z': s_.th = s_.stack.Pop(); break;
      case 'r':
      case 's': s_.stack.Pop(); break;
      case 'f': {
        const float size = s_.stack.Pop();
        s_.tfs = size;
        s_.lineBase = size;
        s_.spaceThreshold = 0.24f * size;
        s_.font = res_ ? res_->Find(s_.lastName) : nullptr;
        s_.encoding = s_.font ? s_.font->encoding : 0;
        s_.identityHigh = -1;
        s_.trailNext = false;
        break;
      }
      case 'j':
      case 'J': Show(); break;
      default: return p + 1;
    }
    return p + 2;
  }

  std::string_view d_;
  std::string& out_;
  std::size_t cap_;
  const ResourceSet* res_;
  TextState& s_;
  std::size_t start_;
};

}  // namespace

std::size_t ExtractPageText(std::string_view data, std::string& out, std::size_t capacity,
                            const ResourceSet* resources, TextState& state) {
  return Interpreter(data, out, capacity, resources, state).Run();
}

}  // namespace scrivo::pdf
