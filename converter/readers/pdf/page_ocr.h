// Scanned pages of a PDF through OCR. The text pass hands over each page
// once its text is written; a page that gave no text (or any page, with
// --ocr=always) and whose images cover most of it is kept for the engine,
// its place in the text marked. Finish runs the engine on the kept pages and
// puts their text in those places, so the page order stays. A page whose text
// is invisible (an OCR layer over a scan) gave text: it is not read again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/convert_options.h"
#include "converter/ocr/ocr_report.h"
#include "converter/readers/pdf/content_interpreter.h"
#include "converter/readers/pdf/page_images.h"

namespace scrivo::ocr {
class OcrEngine;
}

namespace scrivo::pdf {

class PdfDocument;
struct PdfPage;

// Images must cover this share of a page for it to count as a scan.
inline constexpr float kScanCoverage = 0.5f;
// Images smaller than this share of the page are not read (a logo, a stamp).
inline constexpr float kMinImageShare = 0.02f;

class PageOcr {
 public:
  PageOcr(PdfDocument& doc, const OcrSettings& settings, FormLoader forms);
  ~PageOcr();

  // The page's number among the document's pages (the tree's leaves).
  int Number(const PdfPage& page);
  // After the text pass over page `number`: out[pageStart, end) is its text,
  // `contents` its content streams (still held).
  void AfterPage(int number, const PdfPage& page, const std::vector<std::string_view>& contents, std::string& out,
                 std::size_t pageStart);
  // Runs the engine on the kept pages and puts their text in place, within
  // `capacity` bytes. `progress` (may be empty) hears "OCR k/n" lines.
  void Finish(std::string& out, std::size_t capacity, const std::function<void(std::string_view)>& progress);

  const ocr::OcrReport& report() const { return report_; }

 private:
  struct KeptPage {
    int number = 0;
    std::size_t at = 0;     // its place in the text
    std::string layerText;  // the text layer it replaces (--ocr=always), kept should OCR fail
    std::vector<DrawnImage> images;
    int turns = 0;          // the page's /Rotate
  };
  bool EngineReady();

  PdfDocument& doc_;
  OcrSettings settings_;
  FormLoader forms_;
  int leaves_ = 0;
  std::vector<KeptPage> kept_;
  std::vector<int> unread_;  // scanned pages left unread: no engine
  std::shared_ptr<const ocr::OcrEngine> engine_;
  std::string noEngine_;
  bool engineLooked_ = false;
  ocr::OcrReport report_;
};

}  // namespace scrivo::pdf
