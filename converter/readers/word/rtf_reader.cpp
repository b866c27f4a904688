#include "converter/readers/word/rtf_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <vector>

#include "converter/core/limits.h"
#include "converter/core/text_sink.h"
#include "converter/readers/word/code_pages.h"
#include "converter/readers/word/word_text_cleaner.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/symbol_font.h"
#include "platform/unicode/utf8.h"

namespace scrivo::word {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kMaxWordLetters = 255;
constexpr std::size_t kMaxParameterChars = 255;
constexpr std::size_t kMaxFonts = 4096;
constexpr long kFontTableNumbers = 65536;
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
    "colortbl", "stylesheet", "listtable", "listoverridetable", "revtbl", "rsidtbl",
    "themedata", "colorschememapping", "latentstyles", "datastore", "pict", "object",
    "pntxta", "pntxtb", "filetbl", "xmlnstbl", "pgdsctbl", "generator", "userprops", "docvar",
    "template", "expandedcolortbl", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "bkmkstart",
    "bkmkend", "protusertbl", "nonshppict", "shprslt", "sp", "sn", "sv", "datafield", "xe", "tc",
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

// What a control word of the body does. Most words (formatting) do nothing
// here, so the first letter picks the few candidates to compare.
enum class BodyWordKind : std::uint8_t {
  kOther, kParagraph, kLine, kSection, kRow, kCharacter, kCell, kFallbackCount, kFont, kPlain,
  kHidden, kDeleted, kEndnote, kDefaultFont, kCodePage, kMac, kPc, kPca,
};

BodyWordKind ClassifyBodyWord(std::string_view w, char32_t& character) {
  if (w.empty()) return BodyWordKind::kOther;
  switch (w[0]) {
    case 'p':
      if (w == "par") return BodyWordKind::kParagraph;
      if (w == "plain") return BodyWordKind::kPlain;
      if (w == "pc") return BodyWordKind::kPc;
      if (w == "pca") return BodyWordKind::kPca;
      return BodyWordKind::kOther;
    case '\n':
    case '\r':
      return BodyWordKind::kLine;  // a backslash before a line break of the source
    case 's':
      return w == "sect" ? BodyWordKind::kSection : BodyWordKind::kOther;
    case 'u':
      return w == "uc" ? BodyWordKind::kFallbackCount : BodyWordKind::kOther;
    case 'f':
      if (w == "f") return BodyWordKind::kFont;
      return w == "ftnalt" ? BodyWordKind::kEndnote : BodyWordKind::kOther;
    case 'v':
      return w == "v" ? BodyWordKind::kHidden : BodyWordKind::kOther;
    case 'd':
      if (w == "deleted") return BodyWordKind::kDeleted;
      return w == "deff" ? BodyWordKind::kDefaultFont : BodyWordKind::kOther;
    case 'a':
      return w == "ansicpg" ? BodyWordKind::kCodePage : BodyWordKind::kOther;
    case 'm':
      return w == "mac" ? BodyWordKind::kMac : BodyWordKind::kOther;
    default:
      break;
  }
  if (w == "line") return BodyWordKind::kLine;
  if (w == "row" || w == "nestrow") return BodyWordKind::kRow;
  for (const CharacterWord& cwc : kCharacterWords) {
    if (cwc.word[0] == w[0] && cwc.word == w) {
      character = cwc.character;
      return w == "cell" || w == "nestcell" ? BodyWordKind::kCell : BodyWordKind::kCharacter;
    }
  }
  return BodyWordKind::kOther;
}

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
  bool symbolFont = false;  // the current font is Symbol
  bool hidden = false;      // \v: hidden text
  bool deleted = false;     // \deleted: a tracked deletion
};

// A flag word's state: on without a parameter or with one other than 0.
bool FlagOn(std::string_view parameter) { return parameter != "0"; }

class RtfScanner {
 public:
  explicit RtfScanner(Bytes data) : data_(data) { out_.reserve(data.size() / 2); }

  std::string Run() {
    std::size_t i = 0;
    while (i < data_.size()) {
      // Past the text limit the rest is not read (the sink cuts and says so).
      if (out_.size() + story_.size() + gathered_ > limits::kMaxTextBytes) break;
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
        const std::size_t start = i++;
        while (i < data_.size() && !IsStructural(data_[i])) ++i;
        if (fontTableDepth_ && !skipDepth_) FontName(data_.subspan(start, i - start));
      } else {
        i = TextAt(i);
      }
    }
    if (instructionDepth_) EndInstruction();
    if (storyDepth_) EndStory();
    FlushLead();
    // Notes and text boxes follow the body, as in a Word document's text.
    if (!footnotes_.empty() || !endnotes_.empty() || !boxes_.empty()) {
      EndLine(out_);
      out_ += footnotes_;
      out_ += endnotes_;
      out_ += boxes_;
    }
    return std::move(out_);
  }

  const DocumentMetadata& Metadata() const { return metadata_; }
  // True when the scan stopped with groups still open (a file cut short).
  bool Unclosed() const { return depth_ > 0; }

 private:
  // Groups whose text is dropped: a skipped destination, the font table, and
  // a shape's properties (only its \shptxt holds text).
  bool Skipping() const {
    return skipDepth_ || fontTableDepth_ || InShapeProperties() || (infoDepth_ && !infoFieldDepth_);
  }
  bool InShapeProperties() const { return shapeDepth_ && !shapeTextDepth_; }
  // Hidden text and tracked deletions are not shown; a field instruction is
  // still read (an equation's text lives there).
  bool Dropped() const { return (state_.hidden || state_.deleted) && sink_ != &instruction_; }

  static void EndLine(std::string& text) {
    if (!text.empty() && !text.ends_with("\r\n")) text += "\r\n";
  }

  // A footnote or endnote, or the text of a shape: gathered apart and placed
  // after the body.
  void StartStory() {
    FlushLead();
    storyDepth_ = depth_;
    endnote_ = false;
    story_.clear();
    text_ = &story_;
    if (!instructionDepth_) sink_ = text_;
    cellTabAt_ = parEndAt_ = std::string::npos;
  }

  void EndStory() {
    FlushLead();
    storyDepth_.reset();
    text_ = &out_;
    if (!instructionDepth_) sink_ = text_;
    cellTabAt_ = parEndAt_ = std::string::npos;
    // The blank, tab or no-break space (pandoc's \~) after a note's number
    // is no text.
    std::size_t start = 0;
    while (start < story_.size()) {
      if (story_[start] == ' ' || story_[start] == '\t') ++start;
      else if (story_.compare(start, 2, "\xC2\xA0") == 0) start += 2;
      else break;
    }
    if (start == story_.size()) return;
    std::string& to = storyIsBox_ ? boxes_ : endnote_ ? endnotes_ : footnotes_;
    if (to.size() >= limits::kMaxTextBytes) return;
    const std::size_t before = to.size();
    to.append(story_, start);
    EndLine(to);
    gathered_ += to.size() - before;
  }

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
    if (shapeTextDepth_ && depth_ < *shapeTextDepth_) shapeTextDepth_.reset();
    if (storyDepth_ && depth_ < *storyDepth_) EndStory();
    if (shapeDepth_ && depth_ < *shapeDepth_) shapeDepth_.reset();
    if (infoFieldDepth_ && depth_ < *infoFieldDepth_) EndInfoField();
    if (dateDepth_ && depth_ < *dateDepth_) EndDate();
    if (infoDepth_ && depth_ < *infoDepth_) infoDepth_.reset();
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
    if (Dropped()) return end;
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
      if (!Skipping() && !Dropped()) Byte(HexByte(high, low));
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
    if (infoDepth_ && !infoFieldDepth_) {
      InfoWord(cw, first);
      return i;
    }
    if (first && cw.word == "info" && !infoDepth_ && !instructionDepth_ && !fontTableDepth_ && !storyDepth_) {
      infoDepth_ = depth_;
      return i;
    }
    if (InShapeProperties()) {
      // Of a shape's groups only its text is read; its properties
      // ({\sp{\sn ...}{\sv ...}}) and words are no text.
      if (first && cw.word == "shptxt") {
        shapeTextDepth_ = depth_;
        if (!storyDepth_) {
          StartStory();
          storyIsBox_ = true;
        }
      } else if (first) {
        skipDepth_ = depth_;
      }
      return i;
    }
    if (first && !instructionDepth_ && !fontTableDepth_) {
      // Notes are read whether or not they are marked ignorable (\*): every
      // writer knows them. A note inside a note stays where it is.
      if (cw.word == "footnote") {
        if (!storyDepth_) {
          StartStory();
          storyIsBox_ = false;
        }
        return i;
      }
      if (cw.word == "shpinst") {
        if (shapeDepth_) skipDepth_ = depth_;  // a shape inside a shape's text
        else shapeDepth_ = depth_;
        return i;
      }
    }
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
        if (!Dropped()) Unit(*n);
        i += FallbackLength(i, state_.fallbackCount);
      }
      return i;
    }
    BodyWord(cw);
    return i;
  }

  // What the document information says of the document: text groups
  // ({\title ...}), dates ({\creatim\yr2024\mo3...}) and counts.
  void InfoWord(const ControlWord& cw, bool first) {
    const std::string_view w = cw.word;
    const auto n = Number(cw.parameter);
    if (first) {
      std::string* field = w == "title"      ? &metadata_.title
                           : w == "subject"  ? &metadata_.subject
                           : w == "author"   ? &metadata_.author
                           : w == "keywords" ? &metadata_.keywords
                           : w == "operator" ? &metadata_.lastSavedBy
                                             : nullptr;
      if (field && !ignorable_) {
        infoFieldDepth_ = depth_;
        infoField_ = field;
        infoText_.clear();
        sink_ = &infoText_;
      } else if ((w == "creatim" || w == "revtim") && !ignorable_) {
        dateDepth_ = depth_;
        date_ = {};
        dateField_ = w == "creatim" ? &metadata_.created : &metadata_.modified;
      } else {
        // Word writes its counts as groups ({\nofpages1}); the rest is no metadata.
        Count(w, n);
        skipDepth_ = depth_;
      }
    } else if (dateDepth_) {
      if (!n) return;
      const long v = std::clamp(*n, 0L, 9999L);
      if (w == "yr") date_[0] = v;
      else if (w == "mo") date_[1] = v;
      else if (w == "dy") date_[2] = v;
      else if (w == "hr") date_[3] = v;
      else if (w == "min") date_[4] = v;
      else if (w == "sec") date_[5] = v;
    } else {
      Count(w, n);
    }
  }

  void Count(std::string_view word, std::optional<long> n) {
    if (n && *n >= 0 && (word == "nofpages" || word == "nofwords")) {
      (word == "nofpages" ? metadata_.pages : metadata_.words) = *n;
    }
  }

  void EndInfoField() {
    FlushLead();
    infoFieldDepth_.reset();
    sink_ = text_;
    const std::size_t start = infoText_.find_first_not_of(" \t\r\n");
    const std::size_t end = infoText_.find_last_not_of(" \t\r\n");
    if (start != std::string::npos) *infoField_ = infoText_.substr(start, std::min<std::size_t>(end + 1 - start, 65536));
  }

  // A date without a year (LibreOffice writes \yr0 for none) says nothing.
  // The parts were clamped as read; the full bounds here also show that the
  // text always fits.
  void EndDate() {
    dateDepth_.reset();
    const auto& [year, month, day, hour, minute, second] = date_;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59) {
      return;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%04ld-%02ld-%02ldT%02ld:%02ld:%02ld", year, month, day, hour, minute, second);
    *dateField_ = text;
  }

  void FontTableWord(const ControlWord& cw) {
    const auto n = Number(cw.parameter);
    if (!n) return;
    if (cw.word == "f") {
      definingFont_ = *n;
      fontName_.clear();
    } else if (cw.word == "fcharset" || cw.word == "cpg") {
      const int codePage = cw.word == "cpg" ? static_cast<int>(std::clamp(*n, 0L, 65535L)) : CharsetCodePage(*n);
      if (Font* font = DefiningFont()) font->codePage = codePage;
    }
  }

  // The name of the font being defined, up to its ';'.
  void FontName(Bytes text) {
    for (const std::uint8_t c : text) {
      if (c == ';') {
        const std::size_t start = fontName_.find_first_not_of(' ');
        if (start != std::string::npos && platform::unicode::IsSymbolFont(std::string_view(fontName_).substr(start))) {
          if (Font* font = DefiningFont()) font->symbol = true;
        }
        fontName_.clear();
      } else if (c >= 0x20 && fontName_.size() < 64) {
        fontName_ += static_cast<char>(c);
      }
    }
  }

  bool SymbolFont() const {
    return state_.fontChosen ? state_.symbolFont : FontOf(defaultFont_).symbol;
  }

  struct Font {
    int codePage = 0;     // 0: the document's
    bool symbol = false;  // named Symbol
  };

  // Fonts are looked up at every \f: small numbers (all that most writers
  // use) index a table, others a map.
  Font FontOf(long number) const {
    if (number >= 0 && static_cast<std::size_t>(number) < fontTable_.size()) {
      return fontTable_[static_cast<std::size_t>(number)];
    }
    const auto known = farFonts_.find(number);
    return known != farFonts_.end() ? known->second : Font{};
  }

  // The entry of the font the font table is defining, or null past the cap.
  Font* DefiningFont() {
    if (definingFont_ >= 0 && definingFont_ < kFontTableNumbers) {
      const auto at = static_cast<std::size_t>(definingFont_);
      if (at >= fontTable_.size()) fontTable_.resize(at + 1);
      return &fontTable_[at];
    }
    const auto known = farFonts_.find(definingFont_);
    if (known != farFonts_.end()) return &known->second;
    if (farFonts_.size() >= kMaxFonts) return nullptr;
    return &farFonts_[definingFont_];
  }

  int FontCodePage(long font) const { return FontOf(font).codePage; }

  void BodyWord(const ControlWord& cw) {
    const std::string_view w = cw.word;
    char32_t character = 0;
    const BodyWordKind kind = ClassifyBodyWord(w, character);
    switch (kind) {
      case BodyWordKind::kOther:
        return;
      case BodyWordKind::kParagraph:
      case BodyWordKind::kLine:
      case BodyWordKind::kSection:
      case BodyWordKind::kRow: {
        // A section break is the last paragraph's mark in the sections that Word writes.
        FlushLead();
        // A hidden or deleted paragraph mark joins its paragraph to the next;
        // table rows and sections keep their ends.
        const bool rowEnd = kind == BodyWordKind::kRow;
        if (Dropped() && !rowEnd && kind != BodyWordKind::kSection) return;
        std::string& text = *text_;
        const bool inText = sink_ == text_;
        // A row's last cell needs no separator after it.
        if (rowEnd && inText && cellTabAt_ == text.size()) text.pop_back();
        *sink_ += "\r\n";
        if (kind == BodyWordKind::kParagraph && inText) parEndAt_ = text.size();
        return;
      }
      case BodyWordKind::kCharacter:
      case BodyWordKind::kCell: {
        const bool cellEnd = kind == BodyWordKind::kCell;
        FlushLead();
        if (Dropped() && !cellEnd) return;
        std::string& text = *text_;
        const bool inText = sink_ == text_;
        // The end of a cell ends its last paragraph too (some writers put a
        // \par right before \cell).
        if (cellEnd && inText && parEndAt_ == text.size()) text.resize(text.size() - 2);
        platform::unicode::AppendUtf8(*sink_, character);
        if (cellEnd && inText) cellTabAt_ = text.size();
        return;
      }
      case BodyWordKind::kFallbackCount:
        if (const auto n = Number(cw.parameter)) state_.fallbackCount = *n < 0 ? 0 : (*n > 16 ? 16 : static_cast<int>(*n));
        return;
      case BodyWordKind::kFont:
        if (const auto n = Number(cw.parameter)) {
          const Font font = FontOf(*n);
          state_.codePage = font.codePage;
          state_.symbolFont = font.symbol;
          state_.fontChosen = true;
        }
        return;
      case BodyWordKind::kPlain:
        state_.fontChosen = false;
        state_.hidden = state_.deleted = false;
        return;
      case BodyWordKind::kHidden:
        state_.hidden = FlagOn(cw.parameter);
        return;
      case BodyWordKind::kDeleted:
        state_.deleted = FlagOn(cw.parameter);
        return;
      case BodyWordKind::kEndnote:
        if (storyDepth_ && !storyIsBox_) endnote_ = true;
        return;
      case BodyWordKind::kDefaultFont:
        if (const auto n = Number(cw.parameter)) defaultFont_ = *n;
        return;
      case BodyWordKind::kCodePage: {
        const auto n = Number(cw.parameter);
        if (n && *n > 0 && *n < 65536) documentCodePage_ = static_cast<int>(*n);
        return;
      }
      case BodyWordKind::kMac:
        documentCodePage_ = 10000;
        return;
      case BodyWordKind::kPc:
        documentCodePage_ = 437;
        return;
      case BodyWordKind::kPca:
        documentCodePage_ = 850;
        return;
    }
  }

  // Bytes taken by the fallback characters after a \uN: `count` characters,
  // each a \'hh escape or one other byte (line breaks in the source are no
  // characters); a group brace or another control word ends the fallback
  // early.
  std::size_t FallbackLength(std::size_t at, int count) const {
    std::size_t i = at;
    for (int n = 0; n < count && i < data_.size(); ++n) {
      while (i < data_.size() && (data_[i] == '\r' || data_[i] == '\n')) ++i;
      if (i == data_.size()) break;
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
    // A private-use code of the Symbol font is the character it draws.
    if (unit >= 0x20) platform::unicode::AppendUtf8(*sink_, SymbolFont() ? platform::unicode::SymbolCharacter("Symbol", unit) : unit);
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
    sink_ = text_;
    const auto instruction = platform::AsBytes(instruction_);
    if (IsEquation(instruction) && !Dropped()) *text_ += EquationText(instruction);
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
  std::vector<Font> fontTable_;             // by font number below kFontTableNumbers
  std::unordered_map<long, Font> farFonts_;  // the other numbers
  std::string fontName_;
  long definingFont_ = 0;
  long defaultFont_ = 0;
  int documentCodePage_ = kWesternCodePage;
  std::uint8_t lead_ = 0;     // a double-byte character's first byte
  char16_t high_ = 0;         // a surrogate pair's first half
  std::size_t cellTabAt_ = std::string::npos;  // output size just after a cell's tab
  std::size_t parEndAt_ = std::string::npos;   // output size just after a \par's line break
  std::optional<long> instructionDepth_;  // the depth of a field instruction
  std::string instruction_;
  std::string* text_ = &out_;   // the body, or the note or shape text being read
  std::string* sink_ = &out_;   // where text goes: text_ or the instruction
  std::optional<long> storyDepth_;      // the depth of a note or a shape's text
  bool storyIsBox_ = false;
  bool endnote_ = false;                // the note being read is an endnote (\ftnalt)
  std::string story_;
  std::string footnotes_, endnotes_, boxes_;
  std::size_t gathered_ = 0;            // their bytes together
  std::optional<long> shapeDepth_;      // the depth of a shape's \shpinst
  std::optional<long> shapeTextDepth_;  // the depth of its \shptxt
  DocumentMetadata metadata_;
  std::optional<long> infoDepth_;       // the depth of the document information
  std::optional<long> infoFieldDepth_;  // the depth of one of its text groups
  std::string* infoField_ = nullptr;
  std::string infoText_;
  std::optional<long> dateDepth_;       // the depth of one of its dates
  std::string* dateField_ = nullptr;
  std::array<long, 6> date_{};          // year, month, day, hour, minute, second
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
  // A parameter is an optional minus sign and digits; a '-' after the digits
  // is text (the fallback of \u8212- is that dash).
  if (i < data.size() && data[i] == '-') ++i;
  while (i < data.size() && IsDigit(data[i]) && i - digits < kMaxParameterChars) ++i;
  if (i == digits + 1 && data[digits] == '-') i = digits;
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

ReadResult ReadRtfDocument(Bytes data) {
  RtfScanner scanner(data);
  TextSink sink;
  std::string text = scanner.Run();
  // The scan stops soon after the limit: only then is there anything to cut.
  if (text.size() <= sink.Room()) sink.Str() = std::move(text);
  else sink.Append(text);
  ReadResult result;
  result.metadata = scanner.Metadata();
  if (scanner.Unclosed()) result.MarkPartial("RTF: the document ends inside a group; the file may be cut short");
  return sink.Finish(std::move(result));
}

}  // namespace scrivo::word
