// Office Open XML documents (Word, Excel and PowerPoint 2007 and later:
// docx docm dotx dotm, xlsx xlsm xltx xltm, pptx pptm potx ppsx) as UTF-8
// text with CR LF line breaks. The package's own relationships say which
// kind of document it is, whatever its extension. A password-protected
// package (a compound file with an "EncryptedPackage" stream) gives
// "encrypted file.\r\n". nullopt when the file is no sound zip package or
// has no main part of a known kind.
#pragma once

#include "converter/core/reader.h"
#include "converter/readers/ooxml/spreadsheet_text.h"

namespace scrivo {

class OoxmlReader {
 public:
  ExtractedText Read(const InputFile& file, const ooxml::SheetOptions& sheetOptions);
};

}  // namespace scrivo
