// The PDF reader: the text of every page, in page-tree order, as UTF-8 with
// CR LF line breaks; each page's text in reading order (or, on request, in
// the order its content stream shows it). An encrypted document's whole text
// is "Encrypted.". nullopt when the file has no PDF header, no startxref or a
// damaged cross-reference chain; a document without usable pages gives an
// empty text.
#pragma once

#include <string>

#include "converter/core/reader.h"
#include "converter/ocr/ocr_report.h"

namespace scrivo::pdf {

struct PdfTextOptions {
  bool contentOrder = false;  // the content stream's order instead of the page layout
  // Every character as it is; false keeps the ASCII forms of Latin glyphs
  // ("e" for "é") that a Shift_JIS output cannot hold otherwise.
  bool unicode = true;
  // Scanned pages: null reads no page through OCR and says nothing of them.
  const OcrSettings* ocr = nullptr;
};

class PdfReader {
 public:
  // `progress` (may be empty) hears "<path>  ( k/n Page )" before each page with text.
  ExtractedText Read(const InputFile& file, const ProgressCallback& progress = {}, int user = 0,
                     PdfTextOptions options = {});
  // Why the last Read returned nullopt.
  const std::string& why() const { return why_; }
  // What OCR read and could not read in the last Read.
  const ocr::OcrReport& ocr() const { return ocr_; }

 private:
  std::string why_;
  ocr::OcrReport ocr_;
};

}  // namespace scrivo::pdf
