// What OCR did to a document, for its result: the pages it read (metadata
// "ocr pages": "1-3,7"), and the reasons for pages it could not read.
#pragma once

#include <string>
#include <vector>

#include "converter/core/read_result.h"

namespace scrivo::ocr {

struct OcrReason {
  std::string text;  // "page 3: the OCR engine crashed: signal 11"
  bool lost = true;  // text is missing for it (not merely noted)
};

struct OcrReport {
  std::vector<int> pages;            // read by the engine, 1-based, ascending
  std::vector<OcrReason> reasons;    // in page order
  std::string languages;             // what the engine read with, when it ran

  void Lost(std::string text) { reasons.push_back({std::move(text), true}); }
  void Note(std::string text) { reasons.push_back({std::move(text), false}); }

  // Adds the report to a reader's result.
  void ApplyTo(ReadResult& result) const;
};

}  // namespace scrivo::ocr
