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
#include "converter/readers/pdf/page_ocr.h"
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
  // An image is told from a form before its data is decoded: images are not
  // decoded for text, and OCR takes their data as stored.
  PdfObject* obj = doc.LoadObjectUndecoded(n);
  if (!obj || obj->type != kStream) return false;
  const Token subtype = ValueOfKey(obj->body, "/Subtype");
  if (subtype.kind != kName || subtype.text != "/Form") return false;
  obj = doc.LoadObject(n);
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
  ocr_ = {};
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
  // Scanned pages: their streams are held until the page is done, for a look
  // at its images when it gave no text.
  std::optional<PageOcr> scans;
  if (options.ocr) scans.emplace(doc, *options.ocr, state.forms);
  std::vector<PdfObject*> held;
  std::vector<std::string_view> heldData;
  int k = 0;
  for (const PdfPage* page : pages) {
    state.Reset();
    const int number = scans ? scans->Number(*page) : 0;
    if (page->contents.empty()) continue;
    const std::size_t pageStart = out.size();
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
      if (scans) {
        held.push_back(obj);
        heldData.push_back(obj->StreamData());
      } else {
        obj->ReleaseContentData();
      }
      if (out.size() >= capacity) return out;
    }
    if (!options.contentOrder) LayoutPage(glyphs.glyphs, out, capacity);
    if (scans) {
      scans->AfterPage(number, *page, heldData, out, pageStart);
      for (PdfObject* obj : held) obj->ReleaseContentData();
      held.clear();
      heldData.clear();
    }
    if (out.size() >= capacity) return out;
  }
  if (scans) {
    scans->Finish(out, capacity, [&](std::string_view step) {
      if (progress) progress(file.FilePath() + "  ( " + std::string(step) + " )", user);
    });
    ocr_ = scans->report();
  }
  return out;
}

}  // namespace scrivo::pdf
