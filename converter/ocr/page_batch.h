// The pages of one document through the engine: each page's image is made
// when its turn comes (one at a time, so the maker may use a document that is
// not thread-safe), the engine runs on up to `jobs` pages at once, and the
// results come back in page order. Engine runs of all documents together stay
// within the largest --jobs asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "converter/core/ocr_settings.h"
#include "converter/ocr/ocr_engine.h"

namespace scrivo::ocr {

// What a page gives the engine: an image file in memory, or why there is none.
// Neither: the page holds nothing to read (an image too small for a line).
struct PageImage {
  std::vector<std::uint8_t> bytes;
  std::string why;
  std::string note;  // kept with the page's text: "the JPEG image is cut short"
};

struct PageJob {
  std::string label;                    // "page 3", for the reasons
  std::function<PageImage()> prepare;   // called once, never two at a time
};

struct PageText {
  bool read = false;  // the engine read the page (its text may be empty)
  std::string text;
  std::string why;    // "page 3: the OCR engine crashed: signal 11"; may be set when read
};

// `progress` (may be empty) hears pages done and pages in all, from any thread
// but never two at a time.
std::vector<PageText> RecognisePages(const OcrEngine& engine, std::vector<PageJob>& jobs, const OcrSettings& settings,
                                     const std::function<void(std::size_t done, std::size_t total)>& progress = {});

}  // namespace scrivo::ocr
