#include "converter/readers/word/rtf_reader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <vector>

#include "converter/core/limits.h"
#include "converter/readers/word/code_pages.h"
#include "converter/readers/word/word_text_cleaner.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"

namespace scrivo::word {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kMaxWordLetters = 255;
constexpr std::size_t kMaxParameterChars = 255;
constexpr std::size_t kMaxFonts = 4096;
constexpr char32_t kReplacement = platform::unicode::kReplacementCharacter;

bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool IsPrintable(std::uint8_t c) { return c >= 0x20 && c <= 0x7E; }
bool IsStructural(std::uint8_t c) { return c == '{' || c == '}' || c == '\\'; }

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// The parameter of a control word as a number; nullopt when it is none.
std::optional<long> Number(std::string_view parameter) {
  long value = 0;
  const char* end = parameter.data() + parameter.size();
  const auto [ptr, ec] = std::from_chars(parameter.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Groups whose first control word names one of these hold no document text
// (tables, document properties, field instructions, pictures, private data);
// a group that starts with \* is skipped whatever its word.
constexpr std::string_view kSkippedDestinations[] = {
    "colortbl", "stylesheet", "info", "listtable", "listoverridetable", "revtbl", "rsidtbl",
    "themedata", "colorschememapping", "latentstyles", "datastore", "pict", "object",
    "pntxta", "pntxtb", "filetbl", "xmlnstbl", "pgdsctbl", "generator", "userprops", "docvar",
    "template", "expandedcolortbl", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "bkmkstart",
    "bkmkend", "protusertbl", "nonshppict", "shpinst", "sp", "sn", "sv", "datafield", "xe", "tc",
    "mmathPr", "falt", "panose", "objdata", "blipuid", "listpicture", "pnseclvl"};

bool IsSkippedDestination(std::string_view word) {
  return std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), word) !=
         std::end(kSkippedDestinations);
}

// Control words that stand for one character.
struct CharacterWord {
  std::string_view word;
  char32_t character;
};
constexpr CharacterWord kCharacterWords[] = {
    {"tab", U'\t'},        {"cell", U'\t'},          {"nestcell", U'\t'},  {"emdash", U'\u2014'},
    {"endash", U'\u2013'}, {"lquote", U'\u2018'},    {"rquote", U'\u2019'}, {"ldblquote", U'\u201C'},
    {"rdblquote", U'\u201D'}, {"bullet", U'\u2022'}, {"emspace", U'\u2003'}, {"enspace", U'\u2002'},
    {"qmspace", U'\u2005'}, {"~", U'\u00A0'},        {"_", U'-'},          {"\\", U'\\'},
    {"{", U'{'},           {"}", U'}'}};

// The Windows code page of an RTF character set (\fcharsetN); 0 means the
// document's own code page.
int CharsetCodePage(long charset) {
  switch (charset) {
    case 2: return kWesternCodePage;  // symbol fonts: the bytes as they are
    case 77: return 10000;
    case 128: return kShiftJisCodePage;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254:
    case 255: return 437;
    default: return 0;
  }
}

bool IsDoubleByteCodePage(int codePage) {
  return codePage == kShiftJisCodePage || codePage == 936 || codePage == 949 || codePage == 950 ||
         codePage == 1361;
}

// What a group changes and its end restores.
struct GroupState {
  int fallbackCount = 1;  // \ucN
  int codePage = 0;       // of the current font; 0: the document's
  bool fontChosen = false;  // \fN seen since the last \plain
};

class RtfScanner {
 public:
  explicit RtfScanner(Bytes data) : data_(data) { out_.reserve(data.size() / 2); }

  std::string Run() {
    std::size_t i = 0;
    while (i < data_.size()) {
      const std::uint8_t c = data_[i];
      if (c == '{') {
        OpenGroup();
        ++i;
      } else if (c == '}') {
        CloseGroup();
        ++i;
      } else if (c == '\\') {
        i = ControlAt(i);
      } else if (Skipping()) {
        ++i;
        while (i < data_.size() && !IsStructural(data_[i])) ++i;
      } else {
        i = TextAt(i);
      }
    }
    if (instructionDepth_) EndInstruction();
    FlushLead();
    return std::move(out_);
  }

 private:
  bool Skipping() const { return skipDepth_ || fontTableDepth_; }

  void OpenGroup() {
    FlushLead();
    ++depth_;
    groupStart_ = true;
    ignorable_ = false;
    if (saved_.size() < static_cast<std::size_t>(limits::kMaxNesting)) saved_.push_back(state_);
    else ++unsaved_;
  }

  void CloseGroup() {
    FlushLead();
    --depth_;
    groupStart_ = false;
    // A group that ends below the depth where a dropped group, the font
    // table or an instruction began ends that too (unbalanced braces).
    if (skipDepth_ && depth_ < *skipDepth_) skipDepth_.reset();
    if (fontTableDepth_ && depth_ < *fontTableDepth_) fontTableDepth_.reset();
    if (instructionDepth_ && depth_ < *instructionDepth_) EndInstruction();
    if (unsaved_ > 0) {
      --unsaved_;
    } else if (!saved_.empty()) {
      state_ = saved_.back();
      saved_.pop_back();
    }
  }

  // A run of ordinary bytes up to the next brace or backslash.
  std::size_t TextAt(std::size_t i) {
    groupStart_ = false;
    const std::size_t end = std::find_if(data_.begin() + i, data_.end(), IsStructural) - data_.begin();
    for (; i < end; ++i) {
      const std::uint8_t b = data_[i];
      if (b < 0x20) continue;  // line breaks in the source are no text
      FlushHigh();
      if (b >= 0x80 || lead_ != 0) {
        Byte(b);
        continue;
      }
      // Printable ASCII goes over whole.
      std::size_t run = i;
      while (run < end && IsPrintable(data_[run])) ++run;
      sink_->append(reinterpret_cast<const char*>(data_.data()) + i, run - i);
      if (run > i) i = run - 1;
    }
    return end;
  }

  std::size_t ControlAt(std::size_t i) {
    if (i + 1 < data_.size() && data_[i + 1] == '\'') {
      const char high = i + 2 < data_.size() ? static_cast<char>(data_[i + 2]) : '\0';
      const char low = i + 3 < data_.size() ? static_cast<char>(data_[i + 3]) : '\0';
      groupStart_ = false;
      if (!Skipping()) Byte(HexByte(high, low));
      return std::min(data_.size(), i + 4);
    }
    const ControlWord cw = ReadControlWord(data_, i + 1);
    i += 1 + cw.consumed;
    // The blank that ends a control word belongs to it.
    if (!cw.word.empty() && IsLetter(static_cast<std::uint8_t>(cw.word[0])) && i < data_.size() &&
        data_[i] == ' ') {
      ++i;
    }
    if (cw.word == "bin") {
      // Raw binary data (a picture's bytes) that may hold any byte, braces too.
      const auto n = Number(cw.parameter);
      if (n && *n > 0) i += std::min<std::size_t>(static_cast<std::size_t>(*n), data_.size() - i);
      return i;
    }
    if (cw.word == "*") {
      ignorable_ = groupStart_;
      return i;
    }
    const bool first = groupStart_;
    groupStart_ = false;
    if (skipDepth_) return i;
    if (first && cw.word == "fldinst" && !instructionDepth_ && !fontTableDepth_) {
      // Field instructions are no text, but an equation's instruction holds
      // the text its result only draws.
      FlushLead();
      instructionDepth_ = depth_;
      instruction_.clear();
      sink_ = &instruction_;
      return i;
    }
    if (first && (ignorable_ || IsSkippedDestination(cw.word))) {
      skipDepth_ = depth_;
      return i;
    }
    if (cw.word == "pict" || cw.word == "object") {
      skipDepth_ = depth_;
      return i;
    }
    if (first && cw.word == "fonttbl") {
      fontTableDepth_ = depth_;
      return i;
    }
    if (fontTableDepth_) {
      FontTableWord(cw);
      return i;
    }
    if (cw.word == "u") {
      if (const auto n = Number(cw.parameter)) {
        Unit(*n);
        i += FallbackLength(i, state_.fallbackCount);
      }
      return i;
    }
    BodyWord(cw);
    return i;
  }

  void FontTableWord(const ControlWord& cw) {
    const auto n = Number(cw.parameter);
    if (!n) return;
    if (cw.word == "f") {
      definingFont_ = *n;
    } else if (cw.word == "fcharset" || cw.word == "cpg") {
      const int codePage = cw.word == "cpg" ? static_cast<int>(std::clamp(*n, 0L, 65535L)) : CharsetCodePage(*n);
      const auto known = fonts_.find(definingFont_);
      if (known != fonts_.end()) known->second = codePage;
      else if (fonts_.size() < kMaxFonts) fonts_.emplace(definingFont_, codePage);
    }
  }

  int FontCodePage(long font) const {
    const auto known = fonts_.find(font);
    return known != fonts_.end() ? known->second : 0;
  }

  void BodyWord(const ControlWord& cw) {
    const std::string_view w = cw.word;
    // A section break is the last paragraph's mark in the sections that Word writes.
    if (w == "par" || w == "line" || w == "sect" || w == "row" || w == "nestrow" || w == "\n" || w == "\r") {
      FlushLead();
      // A row's last cell needs no separator after it.
      if ((w == "row" || w == "nestrow") && cellTabAt_ == out_.size()) out_.pop_back();
      *sink_ += "\r\n";
      if (w == "par" && sink_ == &out_) parEndAt_ = out_.size();
      return;
    }
    for (const CharacterWord& cwc : kCharacterWords) {
      if (w == cwc.word) {
        FlushLead();
        // The end of a cell ends its last paragraph too (some writers put a
        // \par right before \cell).
        if ((w == "cell" || w == "nestcell") && parEndAt_ == out_.size() && sink_ == &out_) {
          out_.resize(out_.size() - 2);
        }
        platform::unicode::AppendUtf8(*sink_, cwc.character);
        if ((w == "cell" || w == "nestcell") && sink_ == &out_) cellTabAt_ = out_.size();
        return;
      }
    }
    const auto n = Number(cw.parameter);
    if (w == "uc") {
      if (n) state_.fallbackCount = *n < 0 ? 0 : (*n > 16 ? 16 : static_cast<int>(*n));
    } else if (w == "f") {
      if (n) {
        state_.codePage = FontCodePage(*n);
        state_.fontChosen = true;
      }
    } else if (w == "plain") {
      state_.fontChosen = false;
    } else if (w == "deff") {
      if (n) defaultFont_ = *n;
    } else if (w == "ansicpg") {
      if (n && *n > 0 && *n < 65536) documentCodePage_ = static_cast<int>(*n);
    } else if (w == "mac") {
      documentCodePage_ = 10000;
    } else if (w == "pc") {
      documentCodePage_ = 437;
    } else if (w == "pca") {
      documentCodePage_ = 850;
    }
  }

  // Bytes taken by the fallback characters after a \uN: `count` characters,
  // each a \'hh escape or one other byte; a group brace or another control
  // word ends the fallback early.
  std::size_t FallbackLength(std::size_t at, int count) const {
    std::size_t i = at;
    for (int n = 0; n < count && i < data_.size(); ++n) {
      const std::uint8_t c = data_[i];
      if (c == '{' || c == '}') break;
      if (c == '\\') {
        if (i + 1 < data_.size() && data_[i + 1] == '\'') {
          i = std::min(data_.size(), i + 4);
          continue;
        }
        break;
      }
      ++i;
    }
    return i - at;
  }

  // One UTF-16 unit of \uN; a high surrogate waits for its low half.
  void Unit(long n) {
    if (Skipping()) return;
    if (lead_ != 0) {
      lead_ = 0;
      platform::unicode::AppendUtf8(*sink_, kReplacement);
    }
    if (n < 0) n += 65536;
    if (n < 0 || n > 0xFFFF) return;
    const auto unit = static_cast<char16_t>(n);
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (high_ != 0) {
        platform::unicode::AppendUtf8(*sink_, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
        high_ = 0;
      } else {
        platform::unicode::AppendUtf8(*sink_, kReplacement);
      }
      return;
    }
    FlushHigh();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
      return;
    }
    if (unit >= 0x20) platform::unicode::AppendUtf8(*sink_, unit);
  }

  int CodePage() const {
    const int font = state_.fontChosen ? state_.codePage : FontCodePage(defaultFont_);
    return font != 0 ? font : documentCodePage_;
  }

  // One byte of text in the current font's code page.
  void Byte(std::uint8_t b) {
    FlushHigh();
    const int codePage = CodePage();
    if (lead_ != 0) {
      const std::uint8_t lead = lead_;
      lead_ = 0;
      if (codePage == kShiftJisCodePage) {
        const auto unit = platform::cp932::DecodeCode(static_cast<std::uint16_t>(lead << 8 | b));
        platform::unicode::AppendUtf8(*sink_, unit ? *unit : kReplacement);
      } else {
        platform::unicode::AppendUtf8(*sink_, kReplacement);  // a pair of a code page without a table
      }
      return;
    }
    if (b < 0x80) {
      if (IsPrintable(b)) sink_->push_back(static_cast<char>(b));
      return;
    }
    if (IsDoubleByteCodePage(codePage)) {
      const bool lead = codePage == kShiftJisCodePage ? platform::cp932::IsLeadByte(b) : b != 0x80 && b != 0xFF;
      if (lead) {
        lead_ = b;
        return;
      }
      if (codePage == kShiftJisCodePage) {
        const auto unit = platform::cp932::DecodeCode(b);
        platform::unicode::AppendUtf8(*sink_, unit ? *unit : kReplacement);
      } else {
        platform::unicode::AppendUtf8(*sink_, kReplacement);
      }
      return;
    }
    const char16_t* high = SingleByteHighHalf(codePage);
    if (!high) high = SingleByteHighHalf(kWesternCodePage);
    platform::unicode::AppendUtf8(*sink_, high[b - 0x80]);
  }

  void EndInstruction() {
    FlushLead();
    instructionDepth_.reset();
    sink_ = &out_;
    const auto instruction = platform::AsBytes(instruction_);
    if (IsEquation(instruction)) out_ += EquationText(instruction);
  }

  // A lead byte or a high surrogate that nothing completed.
  void FlushLead() {
    FlushHigh();
    if (lead_ != 0) {
      lead_ = 0;
      platform::unicode::AppendUtf8(*sink_, kReplacement);
    }
  }
  void FlushHigh() {
    if (high_ != 0) {
      high_ = 0;
      platform::unicode::AppendUtf8(*sink_, kReplacement);
    }
  }

  Bytes data_;
  std::string out_;
  long depth_ = 0;
  // Depths can be negative when a document closes more groups than it opens.
  std::optional<long> skipDepth_;       // the depth of a group being dropped
  std::optional<long> fontTableDepth_;  // the depth of the font table
  bool groupStart_ = false;   // no word or text yet in the current group
  bool ignorable_ = false;    // the current group started with \*
  GroupState state_;
  std::vector<GroupState> saved_;
  std::size_t unsaved_ = 0;   // groups past the nesting limit, whose state was not saved
  std::unordered_map<long, int> fonts_;  // font number -> code page
  long definingFont_ = 0;
  long defaultFont_ = 0;
  int documentCodePage_ = kWesternCodePage;
  std::uint8_t lead_ = 0;     // a double-byte character's first byte
  char16_t high_ = 0;         // a surrogate pair's first half
  std::size_t cellTabAt_ = std::string::npos;  // output size just after a cell's tab
  std::size_t parEndAt_ = std::string::npos;   // output size just after a \par's line break
  std::optional<long> instructionDepth_;  // the depth of a field instruction
  std::string instruction_;
  std::string* sink_ = &out_;   // where text goes: the output or the instruction
};

}  // namespace

std::uint8_t HexByte(char high, char low) {
  const int h = HexDigit(high).value_or(0);
  const auto l = HexDigit(low);
  return static_cast<std::uint8_t>(l ? h * 16 + *l : h * 16);
}

ControlWord ReadControlWord(Bytes data, std::size_t at) {
  ControlWord cw;
  if (at >= data.size()) return cw;
  const char* text = reinterpret_cast<const char*>(data.data());
  if (!IsLetter(data[at])) {
    cw.word = {text + at, 1};
    cw.consumed = 1;
    return cw;
  }
  std::size_t i = at;
  while (i < data.size() && IsLetter(data[i]) && i - at < kMaxWordLetters) ++i;
  cw.word = {text + at, i - at};
  const std::size_t digits = i;
  while (i < data.size() && (IsDigit(data[i]) || data[i] == '-') &&
         i - digits < kMaxParameterChars) {
    ++i;
  }
  cw.parameter = {text + digits, i - digits};
  if (cw.word == "pntxta" || cw.word == "pntxtb") {
    // The list number's text is dropped, up to the group's closing brace.
    while (i < data.size() && data[i] != '}') ++i;
  } else if ((cw.word == "sn" || cw.word == "sv") && i < data.size() && data[i] == ' ') {
    ++i;
    while (i < data.size() && (IsLetter(data[i]) || IsDigit(data[i]))) ++i;
  }
  cw.consumed = i - at;
  return cw;
}

std::string ReadRtf(Bytes data) { return RtfScanner(data).Run(); }

}  // namespace scrivo::word
