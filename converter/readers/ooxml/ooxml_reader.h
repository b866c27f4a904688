// Office Open XML documents (Word, Excel and PowerPoint 2007 and later:
// docx docm dotx dotm, xlsx xlsm xltx xltm, pptx pptm potx ppsx) as UTF-8
// text with CR LF line breaks, with the package's document properties as
// metadata. The package's own relationships say which kind of document it
// is, whatever its extension. A password-protected package (a compound file
// with an "EncryptedPackage" stream) gives "encrypted file.\r\n", partial.
// Fails, saying why, when the file is no sound zip package, has no main part
// of a known kind, or nothing of its main part can be read; partial when a
// part breaks off.
#pragma once

#include "converter/core/reader.h"

namespace scrivo {

class OoxmlReader {
 public:
  ReadResult Read(const InputFile& file, const SheetOptions& sheetOptions);
};

}  // namespace scrivo
