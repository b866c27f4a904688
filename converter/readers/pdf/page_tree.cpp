#include "converter/readers/pdf/page_tree.h"

#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/fonts.h"
#include "converter/readers/pdf/pdf_limits.h"
#include "converter/readers/pdf/tokens.h"

namespace scrivo::pdf {
namespace {

bool IsDelimiter(const Token& t, std::string_view text) { return t.kind == kDelimiter && t.text == text; }

class PageWalk {
 public:
  explicit PageWalk(PdfDocument& doc) : doc_(doc) {}

  // `inherited`: the resources of the nearest ancestor that has some, for a
  // page that names none itself.
  void Visit(std::int32_t n, std::int32_t parent, int depth, const std::shared_ptr<const ResourceSet>& inherited) {
    if (depth > limits::kMaxDepth) return;
    PdfObject* obj = doc_.LoadObject(n);
    // A dictionary already visited ends a cycle in /Kids.
    if (!obj || obj->type != kDictionary || obj->page) return;
    obj->page = std::make_unique<PdfPage>();
    PdfPage& page = *obj->page;
    page.objectNumber = n;
    page.parent = parent;
    pages_.push_back(&page);
    std::vector<std::int32_t> kids;
    bool hasKids = false;
    TokenCursor cursor(obj->body);
    for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
      if (t.kind != kName) continue;
      if (t.text == "/Type" || t.text == "/Parent") {
        cursor.Next();
      } else if (t.text == "/Kids") {
        if (!IsDelimiter(cursor.Next(), "[")) break;
        hasKids = true;
        for (Token k = cursor.Next(); k.kind != kEnd && !IsDelimiter(k, "]"); k = cursor.Next()) {
          if (k.kind == kReference) kids.push_back(k.value);
        }
      } else if (t.text == "/Resources") {
        const std::size_t before = cursor.pos();
        const Token v = cursor.Next();
        if (v.kind == kReference) {
          page.resources = LoadResourceSet(doc_, v.value);
        } else if (IsDelimiter(v, "<<")) {
          page.resources = LoadInlineResourceSet(doc_, obj->body.substr(cursor.pos()));
        } else {
          cursor.set_pos(before);
        }
      } else if (t.text == "/Contents") {
        ReadContents(cursor, page, n);
      }
    }
    if (!page.resources) page.resources = inherited;
    if (!hasKids) {
      page.leaf = true;
      ++leaves_;
    }
    // Kids come after the whole dictionary, so that they see its resources.
    for (const std::int32_t kid : kids) Visit(kid, n, depth + 1, page.resources);
  }

  // The dictionaries reached, or none when not one of them is a page (a
  // dictionary without /Kids): a tree of empty nodes is no document.
  std::vector<PdfPage*> TakePages() { return leaves_ > 0 ? std::move(pages_) : std::vector<PdfPage*>{}; }

 private:
  void ReadContents(TokenCursor& cursor, PdfPage& page, std::int32_t n) {
    const Token v = cursor.Next();
    if (v.kind == kReference) {
      // Only its type matters here: a stream is decoded when its page is read.
      PdfObject* target = doc_.LoadObjectUndecoded(v.value);
      if (!target || target->type == kStream || target->type == kEnd) {
        // A missing stream stays listed: the page's text is lost, and the
        // reader says so.
        page.contents.push_back({n, v.value});
      } else if (target->type == kArray && !target->contentsExpanded) {
        // A shared array's streams are extracted with its first page only.
        target->contentsExpanded = true;
        TokenCursor array(target->body);
        for (Token r = array.Next(); r.kind != kEnd; r = array.Next()) {
          if (r.kind == kReference) page.contents.push_back({n, r.value});
        }
      }
    } else if (IsDelimiter(v, "[")) {
      for (Token r = cursor.Next(); r.kind != kEnd && !IsDelimiter(r, "]"); r = cursor.Next()) {
        if (r.kind == kReference) page.contents.push_back({n, r.value});
      }
    }
  }

  PdfDocument& doc_;
  std::vector<PdfPage*> pages_;
  std::size_t leaves_ = 0;
};

}  // namespace

std::vector<PdfPage*> CollectPages(PdfDocument& doc) {
  const std::string_view catalog = doc.DictionaryText(doc.trailer().root);
  TokenCursor cursor(catalog);
  std::vector<PdfPage*> pages;
  for (Token t = cursor.Next(); t.kind != kEnd; t = cursor.Next()) {
    if (t.kind != kName || t.text != "/Pages") continue;
    const Token ref = cursor.Next();
    if (ref.kind != kReference) continue;
    PageWalk fresh(doc);
    fresh.Visit(ref.value, 0, 0, nullptr);
    pages = fresh.TakePages();
  }
  return pages;
}

}  // namespace scrivo::pdf
