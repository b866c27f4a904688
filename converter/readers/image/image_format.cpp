#include "converter/readers/image/image_format.h"

#include "converter/readers/image/image_reader.h"

namespace scrivo {

FormatRow ImageFormat() {
  // With --ocr=never the row still takes images, to say why they give no text.
  return {"Image", "jpg jpeg jpe jfif png tif tiff bmp gif webp", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            if (image::IsImageFile(facts.Bytes())) return ContentMatch{Confidence::kCertain, "jpg"};
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) { return image::ImageReader().Read(f, o.ocr); }};
}

}  // namespace scrivo
