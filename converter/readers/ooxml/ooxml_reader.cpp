#include "converter/readers/ooxml/ooxml_reader.h"

#include "converter/core/limits.h"
#include "converter/readers/ooxml/opc_package.h"
#include "converter/readers/ooxml/presentation_text.h"
#include "converter/readers/ooxml/wordprocessing_text.h"
#include "platform/cfb/compound_file.h"

namespace scrivo {

ExtractedText OoxmlReader::Read(const InputFile& file, const ooxml::SheetOptions& sheetOptions) {
  // A password-protected package is a compound file holding the encrypted
  // zip; it says so, as an encrypted Excel workbook does.
  if (platform::CompoundFile::HasSignature(file.Bytes())) {
    const auto compound = platform::CompoundFile::Parse(file.Bytes());
    if (!compound) return std::nullopt;
    for (const std::u16string& name : compound->RootStreamNames()) {
      if (name == u"EncryptedPackage") return std::string("encrypted file.\r\n");
    }
    return std::nullopt;
  }
  auto package = ooxml::OpcPackage::Open(file.Bytes(), limits::kMaxDecodedBytes);
  if (!package) return std::nullopt;
  switch (package->Kind()) {
    case ooxml::PackageKind::kWordprocessing:
      return ooxml::WordprocessingText(*package);
    case ooxml::PackageKind::kSpreadsheet:
      return ooxml::SpreadsheetText(*package, sheetOptions);
    case ooxml::PackageKind::kPresentation:
      return ooxml::PresentationText(*package);
    case ooxml::PackageKind::kUnknown:
      break;
  }
  return std::nullopt;
}

}  // namespace scrivo
