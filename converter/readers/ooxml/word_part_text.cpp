/*
 * Turns the text of a WordprocessingML part into plain lines as a streaming XML handler. Each
 * event first goes to mc_, then only Word and math namespace elements are handled. Counters and
 * flags track deleted or skipped content, ruby readings, tracked property changes, hidden runs and
 * paragraph marks. fields_ follows complex fields through begin, separate and end so that
 * instructions and page-number results drop out. Output goes through Emit, which handles ruby
 * readings, the space after note marks and spacing inside table cells, then through Write, which
 * appends to the innermost text-box frame or to out_. Text-box content waits in its parent frame
 * until that frame's next line end or table end.
 */
#include "converter/readers/ooxml/word_part_text.h"

#include <charconv>
#include <tuple>
#include <utility>

#include "converter/readers/ooxml/opc_package.h"
#include "platform/unicode/symbol_font.h"
#include "platform/unicode/utf8.h"

namespace scrivo::ooxml {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlName;

// Elements in this namespace contribute only the text of their t elements.
constexpr std::string_view kMathNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/math";
// Fields nest a few deep at most; an unbalanced run of field starts must not
// grow without bound.
constexpr std::size_t kMaxOpenFields = 64;

// Fields whose result is a page number or count: meaningless without pages.
bool IsPageField(std::string_view instruction) {
  // The first word decides the match: " PAGE \* MERGEFORMAT" is a page field, while "PAGEREF x"
  // gives "PAGEREF" and is not.
  const std::size_t start = instruction.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  instruction.remove_prefix(start);
  const std::string_view word = instruction.substr(0, instruction.find_first_of(" \t\\"));
  return word == "PAGE" || word == "NUMPAGES" || word == "SECTIONPAGES";
}

// Elements whose whole content is left out: deleted and moved-away runs,
// field instructions, and the separator lines between the notes and the body.
bool StartsSkip(const XmlName& name, const XmlAttributes& a) {
  const std::string_view l = name.local;
  if (l == "del" || l == "moveFrom" || l == "delText" || l == "delInstrText") return true;
  if (l == "footnote" || l == "endnote") {
    // A note without a type counts as normal; any other type, such as a separator, is skipped
    // whole.
    const std::string_view type = a.Get("type").value_or("normal");
    return type != "normal";
  }
  return false;
}

// A boolean run property: on unless its w:val says otherwise.
bool PropertyOn(const XmlAttributes& a) {
  // A property with no val is on, so <w:vanish/> hides the run.
  const std::string_view value = a.Get("val").value_or("true");
  return value != "0" && value != "false" && value != "off";
}

// The character of a w:sym (w:font, w:char in hexadecimal), or 0.
char32_t SymbolOf(const XmlAttributes& a) {
  const std::string_view code = a.Get("char").value_or("");
  std::uint32_t value = 0;
  // The code is read as hexadecimal, so char="F0B7" gives 0xF0B7, which is passed with the font
  // name. Trailing text, or a value below 0x20 or above 0x10FFFF, gives 0 and nothing is emitted.
  const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value, 16);
  if (ec != std::errc() || end != code.data() + code.size() || value < 0x20 || value > 0x10FFFF) return 0;
  return platform::unicode::SymbolCharacter(a.Get("font").value_or(""), value);
}

bool EndsSkip(const XmlName& name) {
  const std::string_view l = name.local;
  // These are the first four names that StartsSkip checks. A skipped note's end resets the counter
  // separately in EndElement.
  return l == "del" || l == "moveFrom" || l == "delText" || l == "delInstrText";
}

}  // namespace

void WordPartText::StartElement(const XmlName& name, const XmlAttributes& a) {
  // An element that mc_ takes is not handled further.
  if (mc_.Start(name, a)) return;
  const bool math = name.ns == kMathNamespace;
  if (!IsWordNamespace(name.ns) && !math) return;
  const std::string_view l = name.local;
  if (math) {
    if (l == "t") inText_ = true;
    return;
  }
  // Inside rPrChange, which holds the earlier formatting, property elements are ignored so that
  // they cannot override the current run's values.
  if (l == "rPrChange") {
    ++runPropertyChanges_;
    return;
  }
  if (properties_ != Properties::kNone && runPropertyChanges_ == 0) {
    // Run properties: of the run itself, or of its paragraph's mark.
    const bool mark = properties_ == Properties::kMark;
    if (l == "vanish") {
      (mark ? markHidden_ : runHidden_) = PropertyOn(a);
    } else if (mark && (l == "del" || l == "moveFrom")) {
      markHidden_ = true;  // an empty element: its skip below ends with it
    } else if (!mark && l == "rFonts") {
      // The ascii font is checked first, and hAnsi is used only when ascii is absent.
      runSymbol_ = platform::unicode::IsSymbolFont(a.Get("ascii").value_or(a.Get("hAnsi").value_or("")));
    }
  }
  if (l == "rPr") {
    // An rPr inside a tracked property change opens no property scope.
    if (runPropertyChanges_ == 0 && propertyChanges_ == 0) {
      properties_ = inParagraphProperties_ ? Properties::kMark : Properties::kRun;
    }
    return;
  }
  // Each run starts visible and without a symbol font; its rPr, which follows, can change both.
  if (l == "r") {
    runHidden_ = false;
    runSymbol_ = false;
  }
  if (StartsSkip(name, a)) {
    // The counter nests, so a del inside a del needs both ends before output resumes.
    ++skipping_;
    return;
  }
  if (l == "rt") {
    // Text under rt is collected by Emit into reading_ rather than written.
    ++readingDepth_;
    return;
  }
  if (l == "t") {
    inText_ = true;
  } else if (l == "instrText") {
    inInstruction_ = true;
  } else if (l == "fldChar") {
    const std::string_view type = a.Get("fldCharType").value_or("");
    if (type == "begin") {
      // Field begins past kMaxOpenFields are not pushed.
      if (fields_.size() < kMaxOpenFields) {
        fields_.push_back(Field::kInstruction);
        // instructionFields_ counts open fields that are still in their instruction or that have a
        // hidden result.
        ++instructionFields_;
        instruction_.clear();
      }
    } else if (type == "separate") {
      if (!fields_.empty() && fields_.back() == Field::kInstruction) {
        // A page field stays counted, so its result is hidden as well.
        if (IsPageField(instruction_)) {
          fields_.back() = Field::kHiddenResult;
        } else {
          fields_.back() = Field::kResult;
          --instructionFields_;
        }
      }
    } else if (type == "end") {
      if (!fields_.empty()) {
        // A field begins at 1, drops to 0 at a normal separate, and stays 0 at its end. A field
        // without a separate, or with a hidden result, is still counted and is released here.
        if (fields_.back() != Field::kResult) --instructionFields_;
        fields_.pop_back();
      }
    }
  } else if (l == "fldSimple") {
    // simpleFields_ records for each nested fldSimple whether it added to skipping_, so that its
    // end undoes only its own skip.
    const bool hides = IsPageField(a.Get("instr").value_or(""));
    simpleFields_.push_back(hides);
    if (hides) ++skipping_;
  } else if (l == "footnoteRef" || l == "endnoteRef") {
    // The first text after a note reference mark has its leading blanks removed in Emit.
    afterNoteMark_ = true;
  } else if (Hidden()) {
    return;
  } else if (l == "pPrChange") {
    ++propertyChanges_;
  } else if (l == "pPr") {
    inParagraphProperties_ = true;
  } else if (l == "p") {
    // List and style state is reset at each paragraph, so that its pPr sets them afresh.
    numId_ = -1;
    level_ = 0;
    style_.clear();
    markHidden_ = false;
  } else if (runHidden_ && (l == "tab" || l == "ptab" || l == "br" || l == "cr" || l == "noBreakHyphen" || l == "sym")) {
    return;
  } else if (l == "sym") {
    if (const char32_t c = SymbolOf(a)) {
      std::string text;
      platform::unicode::AppendUtf8(text, c);
      Emit(text);
    }
  } else if (propertyChanges_ == 0 && (l == "numId" || l == "ilvl" || l == "pStyle")) {
    const std::string_view value = a.Get("val").value_or("");
    if (l == "pStyle") {
      style_ = value;
    } else {
      long v = 0;
      // An unparsable value leaves 0.
      std::from_chars(value.data(), value.data() + value.size(), v);
      if (l == "numId")
        numId_ = v;
      else
        level_ = static_cast<int>(v);
    }
  } else if (l == "tab") {
    // A tab stop definition (w:tabs/w:tab) carries w:pos; a tab character does not.
    if (!a.Get("pos")) Emit(Top().tableDepth == 0 ? "\t" : " ");
  } else if (l == "ptab") {
    // Inside a table a tab becomes a space, so it cannot be mistaken for the tab between cells.
    Emit(Top().tableDepth == 0 ? "\t" : " ");
  } else if (l == "br" || l == "cr") {
    if (Top().tableDepth > 0) {
      Emit(" ");
    } else {
      // A break goes through Write, so it is neither trimmed after a note mark nor counted as cell
      // text.
      Write("\r\n");
    }
  } else if (l == "noBreakHyphen") {
    Emit("-");
  } else if (l == "tbl") {
    // Only the outermost table resets the row; the cells of nested tables are flattened into the
    // outer cell.
    if (++Top().tableDepth == 1) Top().rowHasCell = false;
  } else if (l == "tr") {
    if (Top().tableDepth == 1) Top().rowHasCell = false;
  } else if (l == "tc") {
    Frame& f = Top();
    if (f.tableDepth == 1) {
      // A tab goes before every top-level cell of a row except the first.
      if (f.rowHasCell) Write("\t");
      f.rowHasCell = true;
      f.cellHasText = false;
      f.pendingBlank = false;
    } else if (f.tableDepth > 1) {
      // A nested cell adds a space before its text when the outer cell already has text.
      f.pendingBlank = f.cellHasText;
    }
  } else if (l == "txbxContent") {
    // Each text box gets its own frame, which Write then fills instead of out_.
    frames_.emplace_back();
  }
}

void WordPartText::EndElement(const XmlName& name) {
  if (mc_.End(name)) return;
  const bool math = name.ns == kMathNamespace;
  if (!IsWordNamespace(name.ns) && !math) return;
  const std::string_view l = name.local;
  // t closes text for both namespaces.
  if (l == "t") {
    inText_ = false;
    return;
  }
  if (l == "rPrChange") {
    if (runPropertyChanges_ > 0) --runPropertyChanges_;
    return;
  }
  if (l == "rPr") {
    // Ending rPr also ends paragraph-mark properties, as both share properties_.
    if (runPropertyChanges_ == 0) properties_ = Properties::kNone;
    return;
  }
  if (math) return;
  if (l == "rt") {
    if (readingDepth_ > 0) --readingDepth_;
    return;
  }
  if (l == "ruby") {
    // The reading comes first in the markup; it is shown after its base.
    std::string reading = std::exchange(reading_, {});
    // With base text "ab" and a reading "c", the output is "ab(c)". An empty reading adds nothing.
    if (readingDepth_ == 0 && !reading.empty() && !Hidden()) Emit("(" + reading + ")");
    return;
  }
  if (l == "instrText") {
    inInstruction_ = false;
    return;
  }
  if (l == "fldSimple") {
    if (!simpleFields_.empty()) {
      // Only a fldSimple whose start added to skipping_ takes one off again.
      if (simpleFields_.back() && skipping_ > 0) --skipping_;
      simpleFields_.pop_back();
    }
    return;
  }
  if (l == "footnote" || l == "endnote") {
    skipping_ = 0;  // a separator note ends here; a normal one never skipped
    return;
  }
  if (EndsSkip(name)) {
    if (skipping_ > 0) --skipping_;
    return;
  }
  // Elements that close inside skipped content do not end lines, rows or cells.
  if (skipping_ > 0) return;
  if (l == "pPrChange") {
    if (propertyChanges_ > 0) --propertyChanges_;
    return;
  }
  if (l == "pPr" && propertyChanges_ == 0) {
    inParagraphProperties_ = false;
    // pPr comes before the paragraph's runs, so the list label is emitted ahead of the paragraph's
    // text.
    StartList();
    return;
  }
  Frame& f = Top();
  if (l == "p") {
    // A hidden or deleted paragraph mark joins the paragraph to the next.
    if (std::exchange(markHidden_, false)) return;
    if (f.tableDepth > 0) {
      // Inside a cell, paragraphs are joined by one space instead of a line break.
      f.pendingBlank = f.cellHasText;
    } else {
      EndLine();
    }
  } else if (l == "tr") {
    // Only top-level rows end lines; nested rows stay inside their outer cell.
    if (f.tableDepth == 1) EndLine();
  } else if (l == "tbl") {
    if (f.tableDepth > 0 && --f.tableDepth == 0) {
      // A table's rows already ended their lines; its boxes follow it.
      Write(std::exchange(f.boxes, {}));
    }
  } else if (l == "txbxContent" && frames_.size() > 1) {
    // The closed box's text gets a closing line break, then its own nested boxes. The whole is
    // added to the parent frame's waiting boxes, which the parent writes at its next line end or
    // table end.
    Frame box = std::move(frames_.back());
    frames_.pop_back();
    if (!box.text.empty() && !box.text.ends_with("\r\n")) box.text += "\r\n";
    box.text += box.boxes;
    std::string& waiting = Top().boxes;
    if (waiting.size() < limits::kMaxTextBytes) waiting += box.text;
  }
}

void WordPartText::StartList() {
  if (!lists_) return;
  long numId = numId_;
  int level = level_;
  // Direct numbering takes precedence over the paragraph style's. A style mapped to (5, 0) with no
  // numId in the paragraph gives list 5, level 0.
  if (numId < 0 && styles_ && !style_.empty()) std::tie(numId, level) = styles_->Of(style_);
  // numId 0 takes a style's list away.
  if (numId <= 0) return;
  const std::string label = lists_->Next(numId, level);
  if (!label.empty()) Emit(label + " ");
}

void WordPartText::Characters(std::string_view text) {
  if (inInstruction_) {
    // Only the field's name matters.
    if (instruction_.size() < 64) instruction_.append(text.substr(0, 64 - instruction_.size()));
    return;
  }
  // Text counts only inside t, outside hidden content and outside hidden runs.
  if (!inText_ || Hidden() || runHidden_) return;
  if (!runSymbol_) {
    Emit(text);
    return;
  }
  std::string mapped;
  // A run in a symbol font has its characters mapped before they are emitted.
  platform::unicode::AppendSymbolFontText(mapped, text);
  Emit(mapped);
}

void WordPartText::Emit(std::string_view text) {
  if (readingDepth_ > 0) {
    if (reading_.size() < limits::kMaxTextBytes) reading_.append(text);
    return;
  }
  if (afterNoteMark_) {
    const std::size_t start = text.find_first_not_of(" \t");
    // Text made only of blanks is dropped, and the flag stays set for the next text.
    if (start == std::string_view::npos) return;
    text.remove_prefix(start);
    afterNoteMark_ = false;
  }
  if (text.empty()) return;
  Frame& f = Top();
  if (f.tableDepth > 0) {
    // pendingBlank puts one space between paragraphs or nested cells inside the same outer cell.
    if (f.pendingBlank) Write(" ");
    f.pendingBlank = false;
    f.cellHasText = true;
  }
  Write(text);
}

void WordPartText::Write(std::string_view text) {
  if (readingDepth_ > 0) return;  // a break inside a ruby reading
  // More than one frame means the text is inside a text box, so it goes to that box.
  if (frames_.size() > 1) {
    std::string& box = Top().text;
    if (box.size() < limits::kMaxTextBytes) box.append(text);
    return;
  }
  out_.Append(text);
}

void WordPartText::EndLine() {
  Write("\r\n");
  Frame& f = Top();
  // Waiting text boxes follow the line that held their anchors; inside a table they wait until the
  // table ends.
  if (f.tableDepth == 0 && !f.boxes.empty()) Write(std::exchange(f.boxes, {}));
}

}  // namespace scrivo::ooxml
