// The PDF reader: the text of every page, in page-tree order, as Shift_JIS with
// CR LF line breaks. An encrypted document's whole text is "Encrypted.".
// nullopt when the file has no PDF header, no startxref or a damaged
// cross-reference chain; a document without usable pages gives an empty text.
#pragma once

#include <string>

#include "converter/core/reader.h"

namespace scrivo::pdf {

class PdfReader {
 public:
  // `progress` (may be empty) hears "<path>  ( k/n Page )" before each page with text.
  ExtractedText Read(const InputFile& file, const ProgressCallback& progress = {}, int user = 0);
  // Why the last Read returned nullopt.
  const std::string& why() const { return why_; }

 private:
  std::string why_;
};

}  // namespace scrivo::pdf
