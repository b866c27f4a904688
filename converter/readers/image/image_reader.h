// The image reader: scanned pages saved as image files (JPEG, PNG, TIFF with
// every page of a multi-page file, BMP, GIF, WebP), known by their content,
// read through OCR. Each page's size is checked against the OCR pixel
// budgets before the engine sees it. The text is the pages' text in order;
// the record names the pages read. Without an engine, or with --ocr=never,
// nothing can be read: the result fails and says why.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "converter/core/input_file.h"
#include "converter/core/ocr_settings.h"
#include "converter/core/read_result.h"

namespace scrivo::image {

class ImageReader {
 public:
  // `progress` (may be empty) hears "OCR k/n" as pages are read.
  ReadResult Read(const InputFile& file, const OcrSettings& settings,
                  const std::function<void(std::string_view)>& progress = {});
};

// True when the bytes are an image file this reader takes.
bool IsImageFile(std::span<const std::uint8_t> bytes);

}  // namespace scrivo::image
