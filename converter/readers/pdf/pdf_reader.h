// The PDF reader: the text of every page, in page-tree order, as UTF-8 with
// CR LF line breaks; each page's text in reading order (or, on request, in
// the order its content stream shows it), and what the document says about
// itself (its information dictionary and XMP packet, its page count).
//
// Fails, saying why, when the file is no PDF, is encrypted, has neither
// usable cross-reference data nor objects a scan can find, has no page tree,
// when every content stream it has is damaged, or when it shows glyphs and
// its fonts decode none of them (no ToUnicode map or usable encoding) so
// that no page gives text. A page whose content stream is damaged, or whose
// glyphs all decode to nothing, keeps the text read elsewhere, and the
// result is partial with the page named ("page 3: content stream: inflate:
// invalid block type"). A page that shows no glyph at all (blank, or only
// pictures) is no loss: it may be a scan, for OCR.
#pragma once

#include "converter/core/read_result.h"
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
  ReadResult Read(const InputFile& file, const ProgressCallback& progress = {}, int user = 0,
                  PdfTextOptions options = {});
  // What OCR read and could not read in the last Read.
  const ocr::OcrReport& ocr() const { return ocr_; }

 private:
  ocr::OcrReport ocr_;
};

}  // namespace scrivo::pdf
