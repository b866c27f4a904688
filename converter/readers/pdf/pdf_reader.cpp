#include "converter/readers/pdf/pdf_reader.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "converter/core/text_sink.h"
#include "converter/readers/pdf/content_interpreter.h"
#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/document_info.h"
#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/page_layout.h"
#include "converter/readers/pdf/page_ocr.h"
#include "converter/readers/pdf/page_tree.h"
#include "converter/readers/pdf/text_limits.h"

namespace scrivo::pdf {
namespace {

// Reasons beyond this many are counted, not listed.
constexpr std::size_t kMaxListedReasons = 100;
// Reasons a failed document's error names before "and N more".
constexpr std::size_t kReasonsInError = 3;
// Why a page that showed glyphs gave no text.
constexpr std::string_view kUndecodable =
    "text: its fonts decode none of the glyphs it shows (no ToUnicode map or usable encoding)";

bool Blank(std::string_view text) { return text.find_first_not_of(" \t\r\n\f") == std::string_view::npos; }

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

// Loads form n; `error` gets why its content could not be decoded. An image
// is told from a form before its data is decoded: images are not decoded for
// text, and OCR takes their data as stored.
bool LoadForm(PdfDocument& doc, std::int32_t n, FormXObject& form, std::string& error) {
  PdfObject* obj = doc.LoadObjectUndecoded(n);
  if (!obj || obj->type != kStream) return false;
  const Token subtype = ValueOfKey(obj->body, "/Subtype");
  if (subtype.kind != kName || subtype.text != "/Form") return false;
  doc.Decode(*obj);
  form.data = obj->StreamData();
  error = obj->decodeError;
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

// What was lost, page by page, in reading order.
class LostText {
 public:
  void Add(int page, std::string_view what) {
    std::string reason = "page " + std::to_string(page) + ": " + std::string(what);
    if (!reasons_.empty() && reasons_.back() == reason) return;
    if (reasons_.size() < kMaxListedReasons) {
      reasons_.push_back(std::move(reason));
      pages_.push_back(page);
    } else {
      ++unlisted_;
    }
  }
  // A reason known only once later pages were read (after OCR), in its page's place.
  void Insert(int page, std::string_view what) {
    if (reasons_.size() >= kMaxListedReasons) {
      ++unlisted_;
      return;
    }
    const auto at = std::upper_bound(pages_.begin(), pages_.end(), page) - pages_.begin();
    reasons_.insert(reasons_.begin() + at, "page " + std::to_string(page) + ": " + std::string(what));
    pages_.insert(pages_.begin() + at, page);
  }
  bool Empty() const { return reasons_.empty(); }

  void MarkPartial(ReadResult& result) const {
    for (const std::string& reason : reasons_) result.MarkPartial(reason);
    if (unlisted_ > 0) result.MarkPartial("and " + std::to_string(unlisted_) + " more such reasons");
  }

  ReadResult Failure() const {
    std::string error = "no page could be read: ";
    for (std::size_t i = 0; i < reasons_.size() && i < kReasonsInError; ++i) {
      if (i > 0) error += "; ";
      error += reasons_[i];
    }
    const std::size_t more = reasons_.size() + unlisted_ - std::min(reasons_.size(), kReasonsInError);
    if (more > 0) error += "; and " + std::to_string(more) + " more";
    ReadResult result = ReadResult::Failure(std::move(error));
    result.warnings = reasons_;
    return result;
  }

 private:
  std::vector<std::string> reasons_;
  std::vector<int> pages_;  // of each reason
  std::size_t unlisted_ = 0;
};

}  // namespace

ReadResult PdfReader::Read(const InputFile& file, const ProgressCallback& progress, int user,
                           PdfTextOptions options) {
  ocr_ = {};
  PdfDocument doc;
  switch (doc.Open(file.Bytes())) {
    case PdfDocument::OpenResult::kFailed:
      return ReadResult::Failure(doc.why());
    case PdfDocument::OpenResult::kEncrypted:
      return ReadResult::Failure(
          "encrypted: the document is protected by a password or permissions, which this reader does not "
          "remove; save or print it unprotected and convert that copy");
    case PdfDocument::OpenResult::kOk:
      break;
  }
  const std::vector<PdfPage*> pages = CollectPages(doc);
  if (pages.empty()) {
    // Nothing of a document is left to read: a failure, not an empty text.
    return ReadResult::Failure("damaged: no catalog with a page tree");
  }
  ReadResult result;
  result.metadata = ReadDocumentInfo(doc);
  int total = 0;
  std::int64_t leaves = 0;
  for (const PdfPage* page : pages) {
    total += page->contents.empty() ? 0 : 1;
    leaves += page->leaf ? 1 : 0;
  }
  result.metadata.pages = leaves;
  if (doc.repaired()) result.Warn("damaged cross-reference data: objects found by a scan of the file");

  TextSink sink(TextEncoding::kUtf8);
  // The text of a document is rarely longer than its file.
  sink.Str().reserve(std::min<std::size_t>(file.Bytes().size(), sink.Room()));
  PageGlyphs glyphs;
  glyphs.limit = text_limits::kMaxPageGlyphs;
  TextState state;
  state.mode.unicode = options.unicode;
  state.glyphs = options.contentOrder ? nullptr : &glyphs;
  LostText lost;
  int pageNumber = 0;
  // A form is read once however often it is drawn (its resources may be inline).
  std::unordered_map<std::int32_t, std::optional<FormXObject>> forms;
  state.forms = [&doc, &forms, &lost, &pageNumber](std::int32_t n, FormXObject& form) {
    auto [it, fresh] = forms.try_emplace(n);
    if (fresh) {
      FormXObject loaded;
      std::string error;
      if (LoadForm(doc, n, loaded, error)) it->second = std::move(loaded);
      if (!error.empty()) lost.Add(pageNumber, "form " + std::to_string(n) + ": " + error);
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
  std::size_t streams = 0, unreadable = 0;
  // Pages that showed glyphs none of which gave text: their number, and
  // their number for OCR, which may yet read them.
  std::vector<std::pair<int, int>> undecodable;
  for (const PdfPage* page : pages) {
    state.Reset();
    if (page->leaf) ++pageNumber;
    const int number = scans ? scans->Number(*page) : 0;
    if (page->contents.empty()) continue;
    const std::size_t pageStart = sink.Size();
    ++k;
    if (progress) {
      progress(file.FilePath() + "  ( " + std::to_string(k) + "/" + std::to_string(total) + " Page )", user);
    }
    for (const ContentRef& ref : page->contents) {
      PdfObject* obj = doc.LoadObject(ref.stream);
      ObjectSlot* slot = doc.Slot(ref.stream);
      if (slot && slot->contentDone) continue;
      ++streams;
      if (!obj || !slot || obj->type != kStream) {
        ++unreadable;
        lost.Add(pageNumber, "content stream: object " + std::to_string(ref.stream) + " missing");
        continue;
      }
      slot->contentDone = true;
      const std::string_view data = obj->StreamData();
      if (!obj->decodeError.empty()) {
        lost.Add(pageNumber, "content stream: " + obj->decodeError);
        if (data.empty()) ++unreadable;
      }
      ExtractPageText(data, sink, page->resources.get(), state);
      // Nothing reads a page's content twice: a document's decoded pages
      // together are often larger than its file.
      if (scans) {
        held.push_back(obj);
        heldData.push_back(data);
      } else {
        obj->ReleaseContentData();
      }
      if (sink.Full()) break;
    }
    if (!options.contentOrder) LayoutPage(glyphs.glyphs, sink);
    if (state.glyphsShown > 0 && state.glyphsWithText == 0) undecodable.emplace_back(pageNumber, number);
    if (scans) {
      scans->AfterPage(number, *page, heldData, sink.Str(), pageStart);
      for (PdfObject* held_obj : held) held_obj->ReleaseContentData();
      held.clear();
      heldData.clear();
    }
    if (sink.Full()) break;
  }
  if (scans) {
    scans->Finish(sink.Str(), sink.Size() + sink.Room(), [&](std::string_view step) {
      if (progress) progress(file.FilePath() + "  ( " + std::string(step) + " )", user);
    });
    ocr_ = scans->report();
  }
  std::size_t undecoded = 0;
  for (const auto& [page, ocrNumber] : undecodable) {
    if (std::binary_search(ocr_.pages.begin(), ocr_.pages.end(), ocrNumber)) continue;
    lost.Insert(page, kUndecodable);
    ++undecoded;
  }
  if (streams > 0 && unreadable == streams) return lost.Failure();
  // Glyphs shown and no text from any page: the text is there, unreadable,
  // which an empty result would pass off as a document without text.
  if (undecoded > 0 && Blank(sink.Str())) return lost.Failure();
  lost.MarkPartial(result);
  return sink.Finish(std::move(result));
}

}  // namespace scrivo::pdf
