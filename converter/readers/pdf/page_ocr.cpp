#include "converter/readers/pdf/page_ocr.h"

#include <algorithm>

#include "converter/ocr/ocr_engine.h"
#include "converter/ocr/ocr_limits.h"
#include "converter/ocr/page_batch.h"
#include "converter/ocr/page_list.h"
#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/image_for_engine.h"
#include "converter/readers/pdf/page_tree.h"

namespace scrivo::pdf {
namespace {

bool Blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f") == std::string_view::npos;
}

std::string Pages(const std::vector<int>& numbers) {
  return (numbers.size() == 1 ? "page " : "pages ") + ocr::PageList(numbers);
}

}  // namespace

PageOcr::PageOcr(PdfDocument& doc, const OcrSettings& settings, FormLoader forms)
    : doc_(doc), settings_(settings), forms_(std::move(forms)) {}

PageOcr::~PageOcr() = default;

int PageOcr::Number(const PdfPage& page) {
  // The tree's inner nodes are walked too; only leaves are pages.
  const std::string_view dict = doc_.DictionaryText(page.objectNumber);
  const Token kids = ValueOfKey(dict, "/Kids");
  if (kids.kind == kEnd) ++leaves_;
  return leaves_;
}

bool PageOcr::EngineReady() {
  if (!engineLooked_) {
    engineLooked_ = true;
    engine_ = ocr::OcrEngine::Find(settings_, noEngine_);
    if (engine_) {
      report_.languages = engine_->languages();
      for (const std::string& missing : engine_->missing()) {
        std::string package = missing;
        std::replace(package.begin(), package.end(), '_', '-');
        report_.Note("OCR language " + missing + " is not installed (install tesseract-ocr-" + package + ")");
      }
    }
  }
  return engine_ != nullptr;
}

void PageOcr::AfterPage(int number, const PdfPage& page, const std::vector<std::string_view>& contents,
                        std::string& out, std::size_t pageStart) {
  const bool blank = Blank(std::string_view(out).substr(std::min(pageStart, out.size())));
  if (!blank && settings_.mode != OcrMode::kAlways) return;
  std::vector<DrawnImage> images = FindPageImages(doc_, contents, page.resources.get(), forms_);
  if (images.empty()) return;
  KeptPage kept;
  const PageBox box = ReadPageBox(doc_, page.objectNumber, kept.turns);
  if (ImageCoverage(images, box) < kScanCoverage) return;
  if (settings_.mode == OcrMode::kNever) {
    report_.Note("page " + std::to_string(number) + " is a scanned image: not read (--ocr=never)");
    return;
  }
  if (!EngineReady()) {
    if (blank) unread_.push_back(number);
    return;
  }
  // Each image large enough to hold text, once, from the top of the page down.
  std::erase_if(images, [&](const DrawnImage& image) {
    const PageBox b = ImageBounds(image.ctm);
    return (b.x1 - b.x0) * (b.y1 - b.y0) < kMinImageShare * box.Area();
  });
  std::vector<DrawnImage> once;
  for (DrawnImage& image : images) {
    const bool seen = image.object != 0 && std::any_of(once.begin(), once.end(), [&](const DrawnImage& o) {
      return o.object == image.object;
    });
    if (!seen) once.push_back(std::move(image));
  }
  std::stable_sort(once.begin(), once.end(), [](const DrawnImage& a, const DrawnImage& b) {
    const PageBox ba = ImageBounds(a.ctm), bb = ImageBounds(b.ctm);
    if (ba.y1 != bb.y1) return ba.y1 > bb.y1;
    return ba.x0 < bb.x0;
  });
  kept.number = number;
  kept.at = pageStart;
  kept.images = std::move(once);
  if (!blank) {
    kept.layerText = out.substr(pageStart);
    out.resize(pageStart);
  }
  kept_.push_back(std::move(kept));
}

void PageOcr::Finish(std::string& out, std::size_t capacity, const std::function<void(std::string_view)>& progress) {
  if (!unread_.empty()) {
    report_.Lost(Pages(unread_) + (unread_.size() == 1 ? " is a scanned image" : " are scanned images") +
                 ": not read: " + noEngine_);
  }
  if (kept_.empty()) return;
  // The jobs: one per image; pages past the document's page bound are not read.
  std::vector<ocr::PageJob> jobs;
  std::vector<std::size_t> owner;  // kept page of each job
  std::vector<int> tooMany;
  std::uint64_t pixelsLeft = ocr::limits::kMaxDocumentPixels;
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    if (i >= ocr::limits::kMaxPages) {
      tooMany.push_back(kept_[i].number);
      continue;
    }
    for (const DrawnImage& image : kept_[i].images) {
      ocr::PageJob job;
      job.label = "page " + std::to_string(kept_[i].number);
      const int turns = kept_[i].turns;
      job.prepare = [this, &image, turns, &pixelsLeft] {
        return ImageForEngine(doc_, image, UprightTurns(image.ctm, turns), pixelsLeft);
      };
      jobs.push_back(std::move(job));
      owner.push_back(i);
    }
  }
  std::vector<ocr::PageText> texts = ocr::RecognisePages(
      *engine_, jobs, settings_, [&](std::size_t done, std::size_t total) {
        if (progress) progress("OCR " + std::to_string(done) + "/" + std::to_string(total));
      });

  // The text again, each kept page's OCR text in its place.
  std::string joined;
  joined.reserve(out.size());
  std::size_t from = 0, job = 0;
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    KeptPage& page = kept_[i];
    joined.append(out, from, page.at - from);
    from = page.at;
    std::string text;
    bool anyRead = false;
    for (; job < owner.size() && owner[job] == i; ++job) {
      ocr::PageText& t = texts[job];
      if (!t.why.empty()) {
        if (t.read) {
          report_.Note(t.why);
        } else {
          report_.Lost(t.why);
        }
      }
      anyRead = anyRead || t.read;
      text += t.text;
    }
    if (anyRead) {
      report_.pages.push_back(page.number);
      // As the layout pass writes a page: each line after a line break.
      while (text.ends_with("\r\n")) text.resize(text.size() - 2);
      if (!text.empty()) joined += "\r\n" + text;
    } else {
      joined += page.layerText;  // the layer, if any, is better than nothing
    }
    if (joined.size() >= capacity) break;
  }
  if (!tooMany.empty()) {
    report_.Lost(Pages(tooMany) + ": not read: more than " + std::to_string(ocr::limits::kMaxPages) +
                 " pages to OCR in one document");
  }
  if (from < out.size() && joined.size() < capacity) joined.append(out, from, std::string::npos);
  if (joined.size() > capacity) joined.resize(capacity);
  out = std::move(joined);
}

}  // namespace scrivo::pdf
