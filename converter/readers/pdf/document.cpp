/*
 * Opens a PDF held in memory, finds its cross-reference data and loads objects from it on demand.
 * Open follows the last startxref through the /Prev chain of classic tables and cross-reference
 * streams into slots_ keyed by object number. When that chain cannot be read, it clears the table
 * and calls ScanFile, so every later load goes to the Scanned entries. LoadObjectUndecoded parses
 * an object once, either at its file offset or out of an object stream, and stream data is
 * filtered only when first asked for. Two budgets are shared by all loads: scanBudget_ bounds the
 * bytes searched for closing brackets and endstream, and decodeBudget_ bounds the bytes the
 * filters produce.
 */
#include "converter/readers/pdf/document.h"

#include <algorithm>
#include <set>

#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/object_scan.h"
#include "converter/readers/pdf/page_tree.h"
#include "converter/readers/pdf/pdf_limits.h"
#include "converter/readers/pdf/stream_filters.h"
#include "converter/readers/pdf/text_strings.h"

namespace scrivo::pdf {

PdfObject::PdfObject() = default;
PdfObject::~PdfObject() = default;

// Drops the decoded data and the raw view once a stream has been used. Streams that were never
// decoded, that already carry an object stream index, or whose type is /ObjStm or /Form keep their
// data, because later loads or runs read them again.
void PdfObject::ReleaseContentData() {
  if (!decoded || objectStream) return;
  const Token type = ValueOfKey(body, "/Type");
  const Token subtype = ValueOfKey(body, "/Subtype");
  if ((type.kind == kName && type.text == "/ObjStm") || (subtype.kind == kName && subtype.text == "/Form")) return;
  decoded.reset();
  raw = {};
}

namespace {

// Marks the nesting of object loads (an indirect /Length, an object stream).
class DepthGuard {
 public:
  // Increments on construction and decrements on destruction, so every return path of a load
  // restores depth_.
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

std::size_t SkipToLineEnd(std::string_view s, std::size_t p) {
  while (p < s.size() && s[p] != '\r' && s[p] != '\n') ++p;
  return p;
}

// Skips any run of CR and LF, so a CRLF pair and blank lines are passed over together.
std::size_t SkipLineBreaks(std::string_view s, std::size_t p) {
  while (p < s.size() && (s[p] == '\r' || s[p] == '\n')) ++p;
  return p;
}

// "/Length" as a whole key (not /Length1 of a font file).
std::size_t FindLengthKey(std::string_view dict) {
  // Each hit counts only if the byte after the 7 key characters ends a name. For "/Length1 2
  // /Length 10", the first hit is followed by '1' and is skipped; the second hit is returned.
  for (std::size_t p = dict.find("/Length"); p != std::string_view::npos; p = dict.find("/Length", p + 1)) {
    const std::size_t after = p + 7;
    if (after >= dict.size()) return p;
    const unsigned char c = static_cast<unsigned char>(dict[after]);
    if (IsSpace(c) || c == '/' || c == '[' || c == '<' || c == '(' || c == 0) return p;
  }
  return std::string_view::npos;
}

// /EarlyChange of an LZW stream's parameters (1 unless stated 0).
bool EarlyChange(std::string_view dict) {
  // Looks only after /DecodeParms; the 12 bytes skipped are that key itself. EarlyChange is off
  // only when /EarlyChange is the number 0.
  const std::size_t at = dict.find("/DecodeParms");
  if (at == std::string_view::npos) return true;
  const Token t = ValueOfKey(dict.substr(at + 12), "/EarlyChange");
  return t.kind != kNumber || t.value != 0;
}

// Each value falls back to its default (predictor 1, one colour, 8 bits, one column) unless the
// key holds a number.
PredictorParams ReadPredictor(std::string_view dict) {
  PredictorParams p;
  const std::size_t at = dict.find("/DecodeParms");
  if (at == std::string_view::npos) return p;
  const std::string_view parms = dict.substr(at + 12);
  const auto intOf = [&](std::string_view key, int fallback) {
    const Token t = ValueOfKey(parms, key);
    return t.kind == kNumber ? t.value : fallback;
  };
  p.predictor = intOf("/Predictor", 1);
  p.colors = intOf("/Colors", 1);
  p.bitsPerComponent = intOf("/BitsPerComponent", 8);
  p.columns = intOf("/Columns", 1);
  return p;
}

}  // namespace

// /Root and /Info count only as references, and /Prev only as a number. The mere presence of
// /Encrypt marks the file as encrypted.
void ReadStreamTrailer(std::string_view dict, TrailerInfo& info) {
  info.size = ValueOfKey(dict, "/Size").value;
  const Token root = ValueOfKey(dict, "/Root");
  info.root = root.kind == kReference ? root.value : 0;
  const Token inf = ValueOfKey(dict, "/Info");
  info.info = inf.kind == kReference ? inf.value : 0;
  const Token prev = ValueOfKey(dict, "/Prev");
  info.prev = prev.kind == kNumber ? prev.value : 0;
  info.encrypted = ValueOfKey(dict, "/Encrypt").kind != kEnd;
}

// A header at byte 128 drops that prefix, so every later offset counts from the header. The scan
// budget grows with the file: a 1 MiB file gets 16 MiB + 64 MiB = 80 MiB of scanning.
PdfDocument::OpenResult PdfDocument::Open(std::span<const std::uint8_t> file) {
  std::string_view all(reinterpret_cast<const char*>(file.data()), file.size());
  if (!all.starts_with("%PDF")) {
    if (all.size() < 128 + 4 || !all.substr(128).starts_with("%PDF")) {
      why_ = "not a PDF file: no %PDF header at byte 0 or 128";
      return OpenResult::kFailed;
    }
    all.remove_prefix(128);
  }
  text_ = all;
  decodeBudget_ = limits::kMaxDecodedPerDocument;
  scanBudget_ = 16 * text_.size() + (std::size_t{64} << 20);

  if (ReadCrossReferences()) {
    // Encryption is reported before any repair or root search.
    if (trailer_.encrypted) return OpenResult::kEncrypted;
    RepairMisplacedEntries();
    if (!HasPageTree(trailer_.root)) {
      // A trailer without /Root, or one naming no catalog: the file may know better.
      if (const std::int32_t root = RootFromScan(); root > 0 && root != trailer_.root) {
        trailer_.root = root;
        repaired_ = true;
      }
    }
    return OpenResult::kOk;
  }

  // The cross-reference data is unusable: the scan of the file is the table.
  const std::string failure = why_;
  slots_.clear();
  tableSize_ = 0;
  trailer_ = TrailerInfo{};
  repaired_ = true;
  ScanFile();
  if (scannedObjects_.empty()) {
    why_ = "damaged: " + failure + ", and no objects found in the file";
    return OpenResult::kFailed;
  }
  // One encrypted trailer found anywhere in the file marks the whole document as encrypted.
  for (const auto& [position, info] : scannedTrailers_) {
    if (info.encrypted) {
      trailer_.encrypted = true;
      return OpenResult::kEncrypted;
    }
  }
  trailer_.root = RootFromScan();
  if (trailer_.root == 0) {
    why_ = "damaged: " + failure + ", and no catalog with a page tree found in the file";
    return OpenResult::kFailed;
  }
  return OpenResult::kOk;
}

bool PdfDocument::ReadCrossReferences() {
  // The last "startxref" in the file names the newest cross-reference section.
  std::int64_t startxref = -1;
  if (text_.size() >= 10) {
    // Walks backwards from 10 bytes before the end, so the first match is the last "startxref" in
    // the file. Stopping at 1 keeps the unsigned counter from wrapping.
    for (std::size_t p = text_.size() - 10; p >= 1; --p) {
      if (text_.compare(p, 9, "startxref") == 0) {
        const Token t = NextToken(text_, p + 9);
        // A match without a number after it still ends the search, leaving startxref at -1 and
        // failing.
        if (t.kind == kNumber) startxref = t.value;
        break;
      }
    }
  }
  if (startxref < 0) {
    why_ = "startxref or its offset missing";
    return false;
  }
  return ReadXrefChain(startxref);
}

// The table only grows, capped at kMaxObjects. Sections with /Size 50 and then 40 leave 50.
void PdfDocument::GrowTable(std::int64_t size) {
  const auto bounded = static_cast<std::size_t>(std::min<std::int64_t>(size, limits::kMaxObjects));
  tableSize_ = std::max(tableSize_, bounded);
}

// Indexes outside the table are ignored; slots_[..] creates the slot. kind 0 means no section has
// set the entry yet.
void PdfDocument::SetEntry(std::int64_t index, const XrefEntry& e, bool overrideFree) {
  if (index < 0 || static_cast<std::size_t>(index) >= tableSize_) return;
  XrefEntry& old = slots_[static_cast<std::int32_t>(index)].entry;
  // Sections are read newest first: the first definition wins.
  if (old.kind == 0 || (overrideFree && old.kind == 'f' && e.kind != 'f')) old = e;
}

// Reads at most kMaxXrefSections sections. visited ends /Prev chains that loop back on themselves.
bool PdfDocument::ReadXrefChain(std::int64_t startxref) {
  std::set<std::int64_t> visited;
  bool haveRoot = false;
  std::int64_t offset = startxref;
  for (int section = 0; section < limits::kMaxXrefSections; ++section) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= text_.size()) {
      why_ = "cross-reference offset " + std::to_string(offset) + " outside the file";
      return false;
    }
    visited.insert(offset);
    std::size_t at = static_cast<std::size_t>(offset);
    // Tries a nearby keyword only when the offset shows neither "xref" nor an "n g obj" header.
    if (!StartsWithAt(text_, at, "xref") && !ObjectHeaderAt(at)) {
      // An offset a few bytes off (a writer that miscounted, line ends
      // changed in transfer) misses a table that is right there.
      if (const std::size_t near = NearbyXrefKeyword(at); near != std::string_view::npos) {
        at = near;
        repaired_ = true;
      }
    }
    // The section's /Size, wherever it stands after the offset.
    TokenCursor cursor(text_, at);
    // In a classic section, this walks through every entry to reach the trailer's /Size.
    Token t = cursor.Next();
    while (t.kind != kEnd && !(t.kind == kName && t.text.starts_with("/Size"))) t = cursor.Next();
    if (t.kind == kEnd) {
      why_ = "no /Size after offset " + std::to_string(offset);
      return false;
    }
    const Token size = cursor.Next();
    // A section with a /Size of zero or less makes the whole chain unusable.
    if (size.value <= 0) {
      why_ = "section at " + std::to_string(offset) + " has /Size 0";
      return false;
    }
    GrowTable(size.value);

    TrailerInfo info;
    if (StartsWithAt(text_, at, "xref")) {
      if (!ReadClassicSection(at, info)) return false;
    } else if (!ReadXrefStream(at, &info)) {
      why_ = "neither a cross-reference table nor stream at " + std::to_string(offset);
      return false;
    }
    // The encrypted section's trailer replaces everything read so far, and Open then reports
    // kEncrypted.
    if (info.encrypted) {
      trailer_ = info;
      return true;
    }
    // Sections come newest first: the newest /Root and /Info are the
    // document's, so an update that replaces the catalog shows its pages.
    trailer_.size = std::max(trailer_.size, info.size);
    // Only the first /Root found is taken; later, older sections cannot replace it. /Size keeps
    // the largest value seen.
    if (info.root > 0 && !haveRoot) {
      trailer_.root = info.root;
      haveRoot = true;
    }
    if (info.info > 0 && trailer_.info == 0) trailer_.info = info.info;
    // A /Prev of 0 ends the chain, as does one already visited.
    if (info.prev == 0 || visited.count(info.prev)) break;
    offset = info.prev;
  }
  // A root of 0 means no section named a catalog.
  if (!haveRoot) trailer_.root = 0;
  return true;
}

// Accepts "n g obj" with any whitespace before "obj".
bool PdfDocument::ObjectHeaderAt(std::size_t at) const {
  TokenCursor cursor(text_, at);
  if (cursor.Next().kind != kNumber || cursor.Next().kind != kNumber) return false;
  return StartsWithAt(text_, cursor.pos() + SkipSpace(text_, cursor.pos()), "obj");
}

// Searches kXrefSearchBytes on each side of the offset (clamped at the file start) and picks the
// nearest match. With at 1000 and matches at 990 and 1015, the distances are 10 and 15, so 990 is
// chosen.
std::size_t PdfDocument::NearbyXrefKeyword(std::size_t at) const {
  const std::size_t from = at > kXrefSearchBytes ? at - kXrefSearchBytes : 0;
  const std::string_view window = text_.substr(from, 2 * kXrefSearchBytes);
  std::size_t best = std::string_view::npos;
  for (std::size_t p = window.find("xref"); p != std::string_view::npos; p = window.find("xref", p + 4)) {
    // A keyword of its own ("startxref" is another word), before a line end.
    const std::size_t q = from + p;
    // A regular character before the match rejects "startxref" and similar words.
    if (q > 0 && IsRegular(static_cast<unsigned char>(text_[q - 1]))) continue;
    if (q + 4 >= text_.size() || !IsSpace(static_cast<unsigned char>(text_[q + 4]))) continue;
    const std::size_t distance = q > at ? q - at : at - q;
    if (best == std::string_view::npos || distance < (best > at ? best - at : at - best)) best = q;
  }
  return best;
}

bool PdfDocument::ReadClassicSection(std::size_t at, TrailerInfo& info) {
  // Skips the "xref" line, then reads subsections, each a "first count" line followed by count
  // entries.
  std::size_t p = SkipToLineEnd(text_, at);
  while (true) {
    p += SkipSpace(text_, p);
    if (p >= text_.size() || StartsWithAt(text_, p, "trailer")) break;
    TokenCursor cursor(text_, p);
    const Token first = cursor.Next();
    const Token count = cursor.Next();
    if (first.kind != kNumber || count.kind != kNumber) break;
    p = cursor.pos();
    for (std::int64_t i = 0; i < count.value; ++i) {
      TokenCursor entry(text_, p);
      const Token off = entry.Next();
      const Token gen = entry.Next();
      const Token kind = entry.Next();
      // A malformed entry ends this subsection only; the outer loop then tries to read the next
      // header from the same position.
      if (off.kind != kNumber || gen.kind != kNumber || kind.kind != kString || kind.text.empty()) break;
      XrefEntry e{off.value, gen.value, kind.text[0]};
      // Only 'n' and 'f' entries are stored. Without the override, an entry set by a newer section
      // stays. For "5 2", the two entries go to objects 5 and 6.
      if (e.kind == 'n' || e.kind == 'f') SetEntry(first.value + i, e, false);
      // Goes to the next line after the third token, skipping anything else on the entry's line.
      p = SkipLineBreaks(text_, SkipToLineEnd(text_, entry.pos()));
    }
  }
  if (!StartsWithAt(text_, p, "trailer")) {
    why_ = "no trailer after the cross-reference table at " + std::to_string(at);
    return false;
  }
  // Skips the 7 bytes of "trailer".
  ReadTrailer(p + 7, text_.size(), info);
  // No TrailerInfo is passed, so the stream's trailer keys are not merged, and its entries may
  // replace free entries of this table.
  if (info.xrefStm > 0 && static_cast<std::size_t>(info.xrefStm) < text_.size()) {
    // A hybrid file: objects in object streams are listed in this stream.
    ReadXrefStream(static_cast<std::size_t>(info.xrefStm), nullptr);
  }
  return true;
}

// Walks byte by byte up to the first ">>". Each of the four keys is exactly 5 bytes, so substr(p,
// 5) matches them whole. Their values are taken without checking the token kind.
void PdfDocument::ReadTrailer(std::size_t p, std::size_t end, TrailerInfo& info) {
  end = std::min(end, text_.size());
  for (; p < end && !StartsWithAt(text_, p, ">>"); ++p) {
    if (text_[p] != '/') continue;
    const std::string_view key = text_.substr(p, 5);
    if (key == "/Size" || key == "/Info" || key == "/Root" || key == "/Prev") {
      const Token t = NextToken(text_, p + 5);
      if (key == "/Size") info.size = t.value;
      if (key == "/Info") info.info = t.value;
      if (key == "/Root") info.root = t.value;
      if (key == "/Prev") info.prev = t.value;
    } else if (StartsWithAt(text_, p, "/Encrypt")) {
      info.encrypted = true;
    } else if (StartsWithAt(text_, p, "/XRefStm")) {
      info.xrefStm = NextToken(text_, p + 8).value;
    }
  }
}

bool PdfDocument::ReadXrefStream(std::size_t at, TrailerInfo* info) {
  // "n g obj << /Type /XRef ... >> stream"
  TokenCursor cursor(text_, at);
  if (cursor.Next().kind != kNumber || cursor.Next().kind != kNumber) return false;
  std::size_t p = cursor.pos() + SkipSpace(text_, cursor.pos());
  if (!StartsWithAt(text_, p, "obj")) return false;
  PdfObject obj;
  // While this is set, LoadObjectUndecoded returns null. An indirect /Length therefore reads as 0,
  // and LoadStream falls back to searching for endstream.
  readingXref_ = true;
  ParseBody(text_, p + 3, obj, true);
  readingXref_ = false;
  if (obj.type != kStream) return false;
  // Decoded at once rather than lazily, because the rows are needed now.
  DecodeStream(obj);
  const std::string_view dict = obj.body;
  const Token type = ValueOfKey(dict, "/Type");
  if (type.kind != kName || type.text != "/XRef") return false;

  // /W gives three field widths of 0 to 8 bytes each. A zero sum means there is no /W or no
  // fields, so the stream is rejected.
  TokenCursor w(dict);
  int widths[3] = {0, 0, 0};
  for (Token t = w.Next(); t.kind != kEnd; t = w.Next()) {
    if (t.kind == kName && t.text == "/W") {
      if (w.Next().text != "[") return false;
      for (int& width : widths) {
        const Token n = w.Next();
        if (n.kind != kNumber || n.value < 0 || n.value > 8) return false;
        width = n.value;
      }
      break;
    }
  }
  const std::size_t rowBytes = static_cast<std::size_t>(widths[0]) + widths[1] + widths[2];
  if (rowBytes == 0) return false;
  const Token sizeToken = ValueOfKey(dict, "/Size");
  GrowTable(sizeToken.value);

  // /Index holds start/count pairs; without it, one range covers objects 0 to /Size.
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  TokenCursor idx(dict);
  for (Token t = idx.Next(); t.kind != kEnd; t = idx.Next()) {
    if (t.kind == kName && t.text == "/Index") {
      if (idx.Next().text != "[") break;
      while (true) {
        const Token a = idx.Next();
        const Token b = idx.Next();
        if (a.kind != kNumber || b.kind != kNumber) break;
        ranges.emplace_back(a.value, b.value);
      }
      break;
    }
  }
  if (ranges.empty()) ranges.emplace_back(0, sizeToken.value);

  const std::string_view data = obj.StreamData();
  std::size_t pos = 0;
  // Reads width bytes big-endian and advances pos. For example, bytes 0x01 0x2C give 300, and a
  // width of 0 gives 0.
  const auto field = [&](int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(data[pos++]);
    return v;
  };
  for (const auto& [start, count] : ranges) {
    // Rows stop before running past the data, so field never reads out of bounds.
    for (std::int64_t i = 0; i < count && pos + rowBytes <= data.size(); ++i) {
      // With no type field, every row is type 1 (in use).
      const std::uint64_t kind = widths[0] == 0 ? 1 : field(widths[0]);
      const std::uint64_t f2 = field(widths[1]);
      const std::uint64_t f3 = field(widths[2]);
      XrefEntry e;
      // The fields are clamped so that large 8-byte values do not overflow the signed fields.
      e.offset = static_cast<std::int64_t>(std::min<std::uint64_t>(f2, INT64_MAX));
      e.generation = static_cast<std::int32_t>(std::min<std::uint64_t>(f3, INT32_MAX));
      if (kind == 0) e.kind = 'f';
      else if (kind == 1) e.kind = 'n';
      else if (kind == 2) e.kind = 'c';
      else continue;  // reserved types are null references
      // Hybrid streams (no info) may replace free entries of the classic table they accompany.
      SetEntry(start + i, e, info == nullptr);
    }
  }
  if (info) ReadStreamTrailer(dict, *info);
  return true;
}

// Null when object n has never been touched.
ObjectSlot* PdfDocument::Slot(std::int32_t n) {
  const auto it = slots_.find(n);
  return it == slots_.end() ? nullptr : &it->second;
}

// The undecoded load, followed by Decode of the result.
PdfObject* PdfDocument::LoadObject(std::int32_t n) {
  PdfObject* obj = LoadObjectUndecoded(n);
  if (obj) Decode(*obj);
  return obj;
}

PdfObject* PdfDocument::LoadObjectUndecoded(std::int32_t n) {
  // Null for numbers out of range and while a cross-reference stream is being parsed.
  if (readingXref_ || n < 0 || static_cast<std::size_t>(n) >= limits::kMaxObjects) return nullptr;
  XrefEntry entry;
  if (const ObjectSlot* slot = Slot(n)) {
    if (slot->loaded) return slot->object.get();
    entry = slot->entry;
  }
  if (entry.kind == 0) {
    // No section defines n: a damaged table may have left it out.
    const ScannedEntry* found = Scanned(n);
    if (!found) return nullptr;
    entry = found->entry;
  }
  ObjectSlot& slot = slots_[n];
  if (slot.loaded) return slot.object.get();  // loaded by the scan meanwhile
  // Marked as loaded before parsing. A nested load of the same number, such as a /Length pointing
  // back at its own object, then returns this empty object instead of recursing.
  slot.loaded = true;
  slot.object = std::make_unique<PdfObject>();
  PdfObject& obj = *slot.object;
  // Past the depth limit, the object stays empty for good, since the slot is already marked as
  // loaded.
  if (depth_ >= limits::kMaxDepth) return &obj;
  DepthGuard guard(depth_);
  // A failed object stream lookup falls back to an 'n' entry that the file scan found.
  if (entry.kind == 'c' && !LoadFromObjectStream(n, entry, obj)) {
    // The object stream the table names does not hold n: the file may.
    if (const ScannedEntry* found = Scanned(n); found && found->entry.kind == 'n') entry = found->entry;
  }
  if (entry.kind == 'n') ParseObjectAt(entry.offset, slot, obj);
  return &obj;
}

// The generation is stored before "obj" is checked. The object number read is not compared with
// the one asked for.
void PdfDocument::ParseObjectAt(std::int64_t offset, ObjectSlot& slot, PdfObject& obj) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= text_.size()) return;
  TokenCursor cursor(text_, static_cast<std::size_t>(offset));
  const Token number = cursor.Next();
  const Token generation = cursor.Next();
  if (number.kind != kNumber || generation.kind != kNumber) return;
  slot.generation = generation.value;
  const std::size_t p = cursor.pos() + SkipSpace(text_, cursor.pos());
  if (!StartsWithAt(text_, p, "obj")) return;
  ParseBody(text_, p + 3, obj, true);
}

// Gives 0 for missing objects and for any type other than boolean, number or reference.
std::int32_t PdfDocument::ObjectValue(std::int32_t n) {
  const PdfObject* obj = LoadObject(n);
  if (!obj) return 0;
  return obj->type == kBoolean || obj->type == kNumber || obj->type == kReference ? obj->value : 0;
}

std::string_view PdfDocument::DictionaryText(std::int32_t n) {
  const PdfObject* obj = LoadObject(n);
  if (!obj || (obj->type != kDictionary && obj->type != kStream)) return {};
  return obj->body;
}

// at is just past the opening bracket, with depth 1. For '<', only doubled "<<" and ">>" count, so
// hex strings inside a dictionary are passed over. Each byte spends scan budget, and an empty
// budget gives npos.
std::size_t PdfDocument::FindClose(std::string_view src, std::size_t at, char open, char close) {
  const bool doubled = open == '<';
  std::size_t depth = 1;
  std::size_t p = at;
  for (; p < src.size(); ++p) {
    if (scanBudget_ == 0) return std::string_view::npos;
    --scanBudget_;
    const char c = src[p];
    if (doubled) {
      if (p + 1 >= src.size()) break;
      if (c == open && src[p + 1] == open) {
        ++depth;
        ++p;
      } else if (c == close && src[p + 1] == close) {
        // In "<< /A << /B 1 >> >>", the inner "<<" raises the depth to 2; the first ">>" lowers it
        // to 1, and the second is returned.
        if (--depth == 0) return p;
        ++p;
      }
    } else if (c == open) {
      ++depth;
    } else if (c == close && --depth == 0) {
      return p;
    }
  }
  return std::string_view::npos;
}

void PdfDocument::ParseBody(std::string_view src, std::size_t at, PdfObject& obj, bool streamsAllowed) {
  std::size_t p = at + SkipSpace(src, at);
  // One leading comment line, up to kMaxTokenText bytes, is skipped.
  if (p < src.size() && src[p] == '%') {
    std::size_t n = 0;
    while (p < src.size() && src[p] != '\r' && src[p] != '\n' && n++ < kMaxTokenText) ++p;
    p = SkipLineBreaks(src, p);
  }
  const std::size_t start = p;
  if (StartsWithAt(src, p, "<<")) {
    const std::size_t close = FindClose(src, p + 2, '<', '>');
    // An unclosed dictionary runs to the end of src.
    const std::size_t end = close == std::string_view::npos ? src.size() : close;
    obj.type = kDictionary;
    obj.body = src.substr(p + 2, end - (p + 2));
    p = close == std::string_view::npos ? src.size() : close + 2;
    p += SkipSpace(src, p);
    // Inside object streams, streamsAllowed is false, so "stream" after a dictionary is not taken
    // as stream data.
    if (streamsAllowed && StartsWithAt(src, p, "stream")) {
      obj.type = kStream;
      p += LoadStream(obj, src, p);
    }
  } else if (StartsWithAt(src, p, "[")) {
    const std::size_t close = FindClose(src, p + 1, '[', ']');
    const std::size_t end = close == std::string_view::npos ? src.size() : close;
    obj.type = kArray;
    obj.body = src.substr(p + 1, end - (p + 1));
    p = close == std::string_view::npos ? src.size() : close + 1;
  } else if (StartsWithAt(src, p, "(") || StartsWithAt(src, p, "<")) {
    // A string object, literal or hex, whole.
    const std::size_t end = StringEnd(src, p);
    obj.type = kString;
    obj.body = src.substr(p, end - p);
    p = end;
  } else {
    // Numbers, references and booleans keep their value. Other non-string tokens keep the rest of
    // src as their body.
    const Token t = NextToken(src, p);
    if (t.kind == kNumber || t.kind == kReference || t.kind == kBoolean) {
      obj.type = t.kind;
      obj.value = t.value;
    } else if (t.kind != kString) {
      obj.type = t.kind;
      obj.body = src.substr(p);
    }
    p += t.consumed;
  }
  p += SkipSpace(src, p);
  // extent counts from the object's first byte to the next non-space byte after it.
  obj.extent = p - start;
}

// Returns the bytes consumed from at. The data starts after "stream" and any whitespace.
std::size_t PdfDocument::LoadStream(PdfObject& obj, std::string_view src, std::size_t at) {
  if (obj.type != kStream || !StartsWithAt(src, at, "stream")) return 0;
  std::size_t p = at + 6;
  p += SkipSpace(src, p);
  const std::size_t rawStart = p;
  const std::string_view dict = obj.body;

  std::int64_t length = 0;
  if (const std::size_t key = FindLengthKey(dict); key != std::string_view::npos) {
    const Token t = NextToken(dict, key + 7);
    if (t.kind == kNumber) length = t.value;
    else if (t.kind == kReference) length = ObjectValue(t.value);
  }
  const auto fallback = [&]() -> std::size_t {
    std::size_t q = rawStart;
    const std::size_t limit = std::min(src.size(), rawStart + std::min(scanBudget_, src.size()));
    const std::size_t found = src.substr(0, limit).find("endstream", rawStart);
    q = found == std::string_view::npos ? limit : found;
    scanBudget_ -= std::min(scanBudget_, q - rawStart);
    obj.decoded.reset();
    obj.raw = {};
    return q - at;
  };
  // With no usable /Length, the stream is skipped up to "endstream" within the scan budget, and it
  // is left with no data.
  if (length <= 0) return fallback();
  // A /Length past the end of the file takes what is there.
  const std::size_t n = std::min(static_cast<std::size_t>(length), src.size() - rawStart);
  const std::string_view data = src.substr(rawStart, n);

  obj.raw = data;
  // Decoded when first asked for, so that learning an object's type does not
  // hold its data.
  obj.decodePending = dict.find("/Filter") != std::string_view::npos;
  p = rawStart + n;
  p += SkipSpace(src, p);
  if (StartsWithAt(src, p, "endstream")) {
    p += 9;
    p += SkipSpace(src, p);
  }
  return p - at;
}

void PdfDocument::DecodeStream(PdfObject& obj) {
  obj.decodePending = false;
  const std::string_view dict = obj.body;
  const std::string_view data = obj.raw;
  // Only what the filters give is the data: a filter we do not decode at
  // first, or damage, leaves none, and the object says why.
  obj.raw = {};
  // raw is already cleared at this point, so a stream without /Filter is left with no data here.
  const std::size_t filterKey = dict.find("/Filter");
  if (filterKey == std::string_view::npos) return;
  std::vector<std::string> filters;
  TokenCursor cursor(dict, filterKey + 7);
  Token t = cursor.Next();
  // /Filter is either one name or an array of names, applied in order, each stage's output feeding
  // the next.
  if (t.kind == kDelimiter && t.text == "[") {
    for (t = cursor.Next(); t.kind == kName; t = cursor.Next()) filters.push_back(t.text);
  } else if (t.kind == kName) {
    filters.push_back(t.text);
  }
  std::optional<std::string> current;
  for (const std::string& f : filters) {
    const std::string_view input = current ? std::string_view(*current) : data;
    std::optional<std::string> out;
    const bool flate = f.starts_with("/FlateDecode"), lzw = f.starts_with("/LZWDecode");
    if (flate || lzw) {
      // Each stage's output is capped by both the per-stream limit and what is left of the
      // document's decode budget.
      const std::size_t cap = std::min(scrivo::limits::kMaxStreamBytes, decodeBudget_);
      InflateResult r = flate ? Inflate(input, cap) : LzwDecode(input, cap, EarlyChange(dict));
      if (r.truncated) {
        // The message depends on whether the output reached the cap.
        obj.decodeError = r.data.size() >= cap ? "decoded data cut at " + std::to_string(r.data.size()) + " bytes"
                                               : "inflates too far: cut at " + std::to_string(r.data.size()) + " bytes";
      }
      // Damage keeps what was decoded before it: the text of a page cut short.
      if (!r.error.empty()) obj.decodeError = std::move(r.error);
      const PredictorParams params = ReadPredictor(dict);
      // A predictor of 2 or more is undone after inflating. If UndoPredictor gives nothing,
      // decoding ends at the check below with no data.
      if (params.predictor >= 2) {
        out = UndoPredictor(r.data, params);
        if (!out && obj.decodeError.empty()) obj.decodeError = "unsupported predictor " + std::to_string(params.predictor);
      } else {
        out = std::move(r.data);
      }
    } else if (f.starts_with("/RunLengthDecode")) {
      const std::size_t cap = std::min(scrivo::limits::kMaxStreamBytes, decodeBudget_);
      InflateResult r = RunLengthDecode(input, cap);
      if (r.truncated) obj.decodeError = "decoded data cut at " + std::to_string(r.data.size()) + " bytes";
      if (!r.error.empty()) obj.decodeError = std::move(r.error);
      out = std::move(r.data);
    } else if (f.starts_with("/ASCII85Decode")) {
      out = Ascii85Decode(input);
      if (!out) obj.decodeError = "ASCII85: damaged data";
    } else {
      obj.decodeError = "unsupported filter " + f;
      break;  // keep what we have
    }
    // A stage that yields nothing leaves the object with no decoded data.
    if (!out) return;
    SpendDecodeBudget(out->size());
    current = std::move(out);
    // Any error stops the chain after this stage's output has been kept.
    if (!obj.decodeError.empty()) break;
  }
  obj.decoded = std::move(current);
}

// Builds the index once per holder and caches it in objectStream; a stream that has an index keeps
// its data in ReleaseContentData. The header is read as "number offset" pairs until /N pairs are
// read or the cursor reaches /First.
const ObjectStreamIndex& PdfDocument::IndexObjectStream(PdfObject& holder) {
  if (!holder.objectStream) {
    const std::string_view data = holder.StreamData();
    auto index = std::make_unique<ObjectStreamIndex>();
    const Token count = ValueOfKey(holder.body, "/N");
    const Token first = ValueOfKey(holder.body, "/First");
    if (first.kind == kNumber && first.value >= 0) index->first = static_cast<std::size_t>(first.value);
    TokenCursor cursor(data);
    for (std::int32_t i = 0; i < count.value && cursor.pos() < index->first; ++i) {
      const Token number = cursor.Next();
      const Token offset = cursor.Next();
      if (number.kind != kNumber || offset.kind != kNumber || offset.value < 0) break;
      index->objects.emplace_back(number.value, static_cast<std::size_t>(offset.value));
    }
    holder.objectStream = std::move(index);
  }
  return *holder.objectStream;
}

bool PdfDocument::LoadFromObjectStream(std::int32_t n, const XrefEntry& e, PdfObject& obj) {
  // e.offset is the number of the holding stream; a stream that names itself is rejected.
  if (e.offset == n || e.offset > INT32_MAX) return false;
  PdfObject* holder = LoadObject(static_cast<std::int32_t>(e.offset));
  if (!holder || holder->type != kStream) return false;
  const std::string_view data = holder->StreamData();
  const ObjectStreamIndex& index = IndexObjectStream(*holder);
  std::size_t at = std::string_view::npos;
  // The generation field is tried as an index into the header first. If the number there does not
  // match, the header is searched.
  if (e.generation >= 0 && static_cast<std::size_t>(e.generation) < index.objects.size() &&
      index.objects[static_cast<std::size_t>(e.generation)].first == n) {
    at = index.objects[static_cast<std::size_t>(e.generation)].second;
  } else {
    for (const auto& [number, offset] : index.objects) {
      if (number == n) {
        at = offset;
        break;
      }
    }
  }
  // Written so that index.first + at cannot overflow. With first 100, data size 500 and at 450,
  // 450 exceeds 400, so the lookup fails.
  if (at == std::string_view::npos || index.first > data.size() || at > data.size() - index.first) return false;
  // Offsets count from /First. Objects inside an object stream cannot themselves be streams.
  ParseBody(data, index.first + at, obj, false);
  return true;
}

}  // namespace scrivo::pdf
