// What the user asked of OCR (--ocr, --ocr-lang, --ocr-engine), handed to the
// readers that meet scanned pages: the PDF reader and the image reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace scrivo {

enum class OcrMode : std::uint8_t {
  kAuto,    // image files, and PDF pages that give no text but are covered by images
  kNever,   // no OCR: image-only pages are named in a warning
  kAlways,  // also PDF pages with a text layer, when images cover them
};

struct OcrSettings {
  OcrMode mode = OcrMode::kAuto;
  std::string languages = "jpn+eng";  // the engine's language names, joined by '+'
  std::string engine;                 // --ocr-engine=PATH; empty: tesseract, searched for
  int timeoutSeconds = 60;            // one engine run; 0 = no limit
  // The whole document's OCR, counted from when it starts (a worker's share of
  // --timeout); 0 = no limit.
  int documentSeconds = 0;
  int jobs = 1;                       // engine runs at once
  // Hears pages read and pages to read of the document at hand (a progress
  // line); called from any thread, never two at a time for one document.
  std::function<void(std::size_t done, std::size_t total)> pageProgress;
};

}  // namespace scrivo
