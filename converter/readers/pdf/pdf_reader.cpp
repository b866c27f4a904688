#include "converter/readers/pdf/pdf_reader.h"

#include <algorithm>

#include "converter/core/limits.h"
#include "converter/readers/pdf/content_interpreter.h"
#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/page_tree.h"

namespace scrivo::pdf {

ExtractedText PdfReader::Read(const InputFile& file, const ProgressCallback& progress, int user) {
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
  TextState state;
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
      if (out.size() >= capacity) return out;
    }
  }
  return out;
}

}  // namespace scrivo::pdf
