#include "converter/readers/pdf/pdf_reader.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "converter/core/limits.h"
#include "converter/readers/pdf/content_interpreter.h"
#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/page_layout.h"
#include "converter/readers/pdf/page_tree.h"
#include "converter/readers/pdf/text_limits.h"

namespace scrivo::pdf {
namespace {

// "/Matrix [a b c d e f]" of a form; identity when absent or short.
Matrix FormMatrix(std::string_view dict) {
  Matrix m;
  const std::size_t key = dict.find("/Matrix");
  if (key == std::string_view::npos) return m;
  const std::size_t open = dict.find('[', key);
  const std::size_t close = dict.find(']', key);
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return m;
  const std::string numbers(dict.substr(open + 1, close - open - 1));
  float v[6];
  const char* p = numbers.c_str();
  for (float& x : v) {
    char* end = nullptr;
    x = std::strtof(p, &end);
    if (end == p) return m;
    p = end;
  }
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

bool LoadForm(PdfDocument& doc, std::int32_t n, FormXObject& form) {
  PdfObject* obj = doc.LoadObject(n);
  if (!obj || obj->type != kStream) return false;
  const Token subtype = ValueOfKey(obj->body, "/Subtype");
  if (subtype.kind != kName || subtype.text != "/Form") return false;
  form.data = obj->StreamData();
  form.matrix = FormMatrix(obj->body);
  TokenCursor cursor(obj->body);
  int depth = 0;
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (t.kind == kDelimiter && t.text == "<<") ++depth;
    if (t.kind == kDelimiter && t.text == ">>") --depth;
    if (depth != 0 || t.kind != kName || t.text != "/Resources") continue;
    const Token v = cursor.Next();
    if (v.kind == kReference) form.resources = LoadResourceSet(doc, v.value);
    if (v.kind == kDelimiter && v.text == "<<") form.resources = LoadInlineResourceSet(doc, obj->body.substr(cursor.pos()));
    break;
  }
  return true;
}

}  // namespace

ExtractedText PdfReader::Read(const InputFile& file, const ProgressCallback& progress, int user,
                              PdfTextOptions options) {
  PdfDocument doc;
  switch (doc.Open(file.Bytes())) {
    case PdfDocument::OpenResult::kFailed:
      why_ = doc.why();
      return std::nullopt;
    case PdfDocument::OpenResult::kEncrypted:
      return std::string("Encrypted.");
    case PdfDocument::OpenResult::kOk:
      break;
  }
  const std::vector<PdfPage*> pages = CollectPages(doc);
  if (pages.empty()) {
    // Nothing of a document is left to read: a failure, not an empty text.
    why_ = "no catalog with a page tree";
    return std::nullopt;
  }
  int total = 0;
  for (const PdfPage* page : pages) total += page->contents.empty() ? 0 : 1;

  std::string out;
  const std::size_t capacity = scrivo::limits::kMaxTextBytes;
  // The text of a document is rarely longer than its file.
  out.reserve(std::min<std::size_t>(file.Bytes().size(), capacity));
  PageGlyphs glyphs;
  glyphs.limit = text_limits::kMaxPageGlyphs;
  TextState state;
  state.mode.unicode = options.unicode;
  state.glyphs = options.contentOrder ? nullptr : &glyphs;
  // A form is read once however often it is drawn (its resources may be inline).
  std::unordered_map<std::int32_t, std::optional<FormXObject>> forms;
  state.forms = [&doc, &forms](std::int32_t n, FormXObject& form) {
    auto [it, fresh] = forms.try_emplace(n);
    if (fresh) {
      FormXObject loaded;
      if (LoadForm(doc, n, loaded)) it->second = std::move(loaded);
    }
    if (!it->second) return false;
    form = *it->second;
    return true;
  };
  int k = 0;
  for (const PdfPage* page : pages) {
    state.Reset();
    if (page->contents.empty()) continue;
    ++k;
    if (progress) {
      progress(file.FilePath() + "  ( " + std::to_string(k) + "/" + std::to_string(total) + " Page )", user);
    }
    for (const ContentRef& ref : page->contents) {
      PdfObject* obj = doc.LoadObject(ref.stream);
      ObjectSlot* slot = doc.Slot(ref.stream);
      if (!obj || !slot || obj->type != kStream || slot->contentDone) continue;
      slot->contentDone = true;
      ExtractPageText(obj->StreamData(), out, capacity, page->resources.get(), state);
      // Nothing reads a page's content twice: a document's decoded pages
      // together are often larger than its file.
      obj->ReleaseContentData();
      if (out.size() >= capacity) return out;
    }
    if (!options.contentOrder) LayoutPage(glyphs.glyphs, out, capacity);
    if (out.size() >= capacity) return out;
  }
  return out;
}

}  // namespace scrivo::pdf
