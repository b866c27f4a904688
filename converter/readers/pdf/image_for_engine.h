// One image of a PDF page made into a file the OCR engine reads: JPEG
// (DCTDecode) and JPEG 2000 (JPXDecode) data as they stand, CCITT fax data
// behind a TIFF header, JBIG2 through jbig2dec when it is installed, and
// every other image from its samples as PNM. The pixels an image claims are
// checked against the page's limit and the document's pixels left before
// anything is decoded.
#pragma once

#include <cstdint>

#include "converter/ocr/page_batch.h"
#include "converter/readers/pdf/page_images.h"

namespace scrivo::pdf {

class PdfDocument;

// `quarterTurns`: clockwise turns that bring the image upright on the page
// as shown (applied to images made from samples; the engine turns the others).
// `pixelsLeft` is the document's budget, spent here.
ocr::PageImage ImageForEngine(PdfDocument& doc, const DrawnImage& image, int quarterTurns, std::uint64_t& pixelsLeft);

// The clockwise quarter turns that bring an image drawn with `ctm` upright on
// a page shown turned `pageTurns` quarter turns clockwise.
int UprightTurns(const Matrix& ctm, int pageTurns);

}  // namespace scrivo::pdf
