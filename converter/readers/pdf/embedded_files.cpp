/*
 * Collects the files embedded in a PDF from two places: the catalog's /Names /EmbeddedFiles name
 * tree, then the /FileAttachment annotations of the given pages. EmbeddedFileWalk reads dictionary
 * text with token cursors and resolves file specifications. It copies each file's decoded stream
 * bytes while holding a byte budget and a count limit across both sources. A stream taken once is
 * never taken again, so a file named in the tree and also by an annotation keeps its first,
 * tree-side entry.
 */
#include "converter/readers/pdf/embedded_files.h"

#include <unordered_set>

#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/page_tree.h"
#include "converter/readers/pdf/tokens.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"

namespace scrivo::pdf {
namespace {

// Name trees nest a few levels; a deeper one is hostile.
constexpr int kMaxTreeDepth = 32;

bool IsDelimiter(const Token& t, std::string_view text) { return t.kind == kDelimiter && t.text == text; }

struct KeyValue {
  Token value;
  std::size_t after = 0;  // where the text after the value's first token starts
  bool found = false;
};

// The value of `key` at the top level of a dictionary's text (which may go
// on past the dictionary's end when it sits inside another).
KeyValue FindKey(std::string_view dict, std::string_view key) {
  // The text begins inside the dictionary at depth 0. A closing bracket that takes the depth below
  // 0 ends the dictionary, so keys of a text running on past it are not found.
  TokenCursor cursor(dict);
  int depth = 0;
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (t.kind == kDelimiter) {
      if (t.text == "<<" || t.text == "[") ++depth;
      if ((t.text == ">>" || t.text == "]") && --depth < 0) break;
      continue;
    }
    if (depth == 0 && t.kind == kName && t.text == key) {
      KeyValue kv;
      kv.value = cursor.Next();
      // For an in-place dictionary or array, `after` is just inside its opening bracket, so the
      // substring there is its contents.
      kv.after = cursor.pos();
      kv.found = true;
      return kv;
    }
  }
  return {};
}

std::string_view DictOfKey(PdfDocument& doc, std::string_view dict, std::string_view key) {
  const KeyValue kv = FindKey(dict, key);
  if (kv.value.kind == kReference) return doc.DictionaryText(kv.value.value);
  // The returned text of an in-place dictionary runs on past its ">>". FindKey's depth check stops
  // lookups at that point.
  if (IsDelimiter(kv.value, "<<")) return dict.substr(kv.after);
  return {};
}

std::string_view ArrayOfKey(PdfDocument& doc, std::string_view dict, std::string_view key) {
  const KeyValue kv = FindKey(dict, key);
  // An in-place array's text also runs on past its "]". The loops that read it therefore stop at
  // the first "]".
  if (IsDelimiter(kv.value, "[")) return dict.substr(kv.after);
  if (kv.value.kind == kReference) {
    const PdfObject* target = doc.LoadObjectUndecoded(kv.value.value);
    if (target && target->type == kArray) return target->body;
  }
  return {};
}

// A text string as UTF-8: UTF-16 with its mark (the tokenizer hands literal
// ones over as Shift_JIS already), else PDFDocEncoding, Latin-1 in its upper
// half.
std::string TextString(std::string_view dict, std::string_view key) {
  const KeyValue kv = FindKey(dict, key);
  if (!kv.found || kv.value.kind != kString) return {};
  const std::string& bytes = kv.value.text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF) {
    std::u16string units;
    // Big-endian pairs follow the two-byte mark, and an odd trailing byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1])));
    }
    std::string out;
    platform::unicode::AppendUtf16AsUtf8(out, units);
    return out;
  }
  // The source text up to the value lets the check see whether the literal began with the mark as
  // raw bytes or as octal escapes. When it did, the tokenizer has already replaced the mark and
  // converted the bytes, which are then read as CP932.
  const std::string_view raw = dict.substr(0, kv.after);
  const std::size_t open = raw.rfind('(');
  if (open != std::string_view::npos &&
      (raw.substr(open + 1).starts_with("\xFE\xFF") || raw.substr(open + 1).starts_with("\\376\\377"))) {
    return platform::cp932::ToUtf8(bytes);
  }
  std::string out;
  // Each byte is taken as the code point of equal value.
  for (const char c : bytes) platform::unicode::AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::string BaseName(std::string name) {
  // Keeps what follows the last '/', '\\' or ':'. "dir/sub\\a.txt" gives "a.txt".
  const std::size_t cut = name.find_last_of("/\\:");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  return name;
}

class EmbeddedFileWalk {
 public:
  EmbeddedFileWalk(PdfDocument& doc, std::uint64_t budget, std::size_t maxFiles)
      : doc_(doc), budget_(budget), maxFiles_(maxFiles) {}

  void NameTree(std::string_view node, int depth) {
    // The depth bound and visitedNodes_ together stop both deep and cyclic trees. The root node
    // itself is not recorded as visited.
    if (node.empty() || depth > kMaxTreeDepth) return;
    const std::string_view names = ArrayOfKey(doc_, node, "/Names");
    TokenCursor cursor(names);
    std::string key;
    // /Names alternates key strings and values. The latest key string is the fallback name passed
    // with the value that follows it.
    for (Token t = cursor.Next(); t.kind != kEnd && !IsDelimiter(t, "]"); t = cursor.Next()) {
      if (t.kind == kString) {
        key = t.text;
      } else if (t.kind == kReference) {
        FileSpec(doc_.DictionaryText(t.value), key);
      } else if (IsDelimiter(t, "<<")) {
        // The dictionary's text starts just after its "<<". Skipping to its matching ">>" keeps
        // the strings inside it from being taken as keys.
        FileSpec(names.substr(cursor.pos()), key);
        SkipDictionary(cursor);
      }
    }
    TokenCursor kids(ArrayOfKey(doc_, node, "/Kids"));
    for (Token t = kids.Next(); t.kind != kEnd && !IsDelimiter(t, "]"); t = kids.Next()) {
      if (t.kind == kReference && visitedNodes_.insert(t.value).second) NameTree(doc_.DictionaryText(t.value), depth + 1);
    }
  }

  void Annotations(const PdfPage& page) {
    // Only annotations given by reference are looked at. The /Contents text serves as the fallback
    // name.
    TokenCursor annots(ArrayOfKey(doc_, doc_.DictionaryText(page.objectNumber), "/Annots"));
    for (Token t = annots.Next(); t.kind != kEnd && !IsDelimiter(t, "]"); t = annots.Next()) {
      if (t.kind != kReference) continue;
      const std::string_view annot = doc_.DictionaryText(t.value);
      const KeyValue subtype = FindKey(annot, "/Subtype");
      if (subtype.value.kind != kName || subtype.value.text != "/FileAttachment") continue;
      FileSpec(DictOfKey(doc_, annot, "/FS"), TextString(annot, "/Contents"));
    }
  }

  std::vector<EmbeddedDocument> Take() { return std::move(files_); }
  std::size_t LeftOut() const { return leftOut_; }

 private:
  static void SkipDictionary(TokenCursor& cursor) {
    int depth = 1;
    for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
      if (IsDelimiter(t, "<<")) ++depth;
      if (IsDelimiter(t, ">>") && --depth == 0) return;
    }
  }

  // /EF /UF is preferred to /EF /F, and the stream must be an indirect reference. The stream
  // number set makes a second sighting of the same stream do nothing and count toward nothing.
  void FileSpec(std::string_view spec, const std::string& fallback) {
    if (spec.empty()) return;
    const std::string_view ef = DictOfKey(doc_, spec, "/EF");
    KeyValue stream = FindKey(ef, "/UF");
    if (stream.value.kind != kReference) stream = FindKey(ef, "/F");
    if (stream.value.kind != kReference || !streams_.insert(stream.value.value).second) return;
    // Past the limit, files are only counted for the warning. Files recorded with an error still
    // take a place.
    if (files_.size() >= maxFiles_) {
      ++leftOut_;
      return;
    }
    EmbeddedDocument file;
    file.name = BaseName(TextString(spec, "/UF"));
    if (file.name.empty()) file.name = BaseName(TextString(spec, "/F"));
    if (file.name.empty()) file.name = BaseName(fallback);
    // The last fallback numbers files from 1 by how many are already recorded, so a third file is
    // "attachment-3".
    if (file.name.empty()) file.name = "attachment-" + std::to_string(files_.size() + 1);
    if (const std::string description = TextString(spec, "/Desc"); !description.empty()) {
      file.metadata.subject = description;
    }
    PdfObject* object = doc_.LoadObject(stream.value.value);
    // A plain text search for "/Filter" in the dictionary decides whether decoded data is
    // required. A filtered stream without it is reported rather than handed over raw.
    const bool filtered = object && object->body.find("/Filter") != std::string_view::npos;
    if (!object || object->type != kStream) {
      file.error = "damaged: the embedded file is no stream";
    } else if (filtered && !object->decoded) {
      file.error = "damaged: its stream cannot be decoded";
    } else if (object->StreamData().size() > budget_) {
      file.error = "too large: the document's files take more than they may";
    } else {
      const std::string_view data = object->StreamData();
      budget_ -= data.size();
      file.bytes.assign(data.begin(), data.end());
    }
    files_.push_back(std::move(file));
  }

  PdfDocument& doc_;
  std::uint64_t budget_;
  std::size_t maxFiles_;
  std::size_t leftOut_ = 0;
  std::unordered_set<std::int32_t> visitedNodes_;
  std::unordered_set<std::int32_t> streams_;
  std::vector<EmbeddedDocument> files_;
};

}  // namespace

std::vector<EmbeddedDocument> FindEmbeddedFiles(PdfDocument& doc, const std::vector<PdfPage*>& pages,
                                                std::uint64_t budget, std::size_t maxFiles,
                                                std::vector<std::string>& warnings) {
  EmbeddedFileWalk walk(doc, budget, maxFiles);
  const std::string_view catalog = doc.DictionaryText(doc.trailer().root);
  // A missing /Names or /EmbeddedFiles gives empty text, and NameTree then returns at once.
  walk.NameTree(DictOfKey(doc, DictOfKey(doc, catalog, "/Names"), "/EmbeddedFiles"), 0);
  for (const PdfPage* page : pages) {
    if (page) walk.Annotations(*page);
  }
  if (walk.LeftOut() > 0) {
    warnings.push_back(std::to_string(walk.LeftOut()) + " embedded files left out: a document hands over at most " +
                       std::to_string(maxFiles));
  }
  return walk.Take();
}

std::vector<EmbeddedDocument> PdfEmbeddedFiles(const InputFile& file, std::uint64_t budget, std::size_t maxFiles,
                                               std::vector<std::string>& warnings) {
  PdfDocument doc;
  // A document that does not open, or opens as encrypted, gives no files and adds no warning.
  if (doc.Open(file.Bytes()) != PdfDocument::OpenResult::kOk) return {};
  return FindEmbeddedFiles(doc, CollectPages(doc), budget, maxFiles, warnings);
}

}  // namespace scrivo::pdf
