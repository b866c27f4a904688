/*
 * Turns a file into a ReadResult. A compound file is reported as encrypted if it holds an
 * EncryptedPackage stream, and refused otherwise. A zip is opened as a package, dispatched by kind
 * to the word-processing, spreadsheet or presentation reader, and on success has the package's
 * document properties merged into its metadata.
 */
#include "converter/readers/ooxml/ooxml_reader.h"

#include "converter/core/limits.h"
#include "converter/readers/ooxml/document_properties.h"
#include "converter/readers/ooxml/opc_package.h"
#include "converter/readers/ooxml/presentation_text.h"
#include "converter/readers/ooxml/spreadsheet_text.h"
#include "converter/readers/ooxml/wordprocessing_text.h"
#include "platform/cfb/compound_file.h"

namespace scrivo {
namespace {

constexpr std::string_view kNotPackage = "not an Office Open XML package: ";

ReadResult MainText(ooxml::OpcPackage& package, const SheetOptions& sheetOptions) {
  switch (package.Kind()) {
    case ooxml::PackageKind::kWordprocessing:
      return ooxml::WordprocessingText(package);
    case ooxml::PackageKind::kSpreadsheet:
      return ooxml::SpreadsheetText(package, sheetOptions);
    case ooxml::PackageKind::kPresentation:
      return ooxml::PresentationText(package);
    case ooxml::PackageKind::kUnknown:
      break;
  }
  // Reaching here means the kind is unknown; the message tells a missing main part apart from a
  // main part of unrecognized type.
  if (package.MainPart().empty()) {
    return ReadResult::Failure(std::string(kNotPackage) + "no officeDocument relationship in _rels/.rels");
  }
  return ReadResult::Failure("Office Open XML package of no known kind: its main part " + package.MainPart() +
                             (package.MainType().empty() ? std::string() : " is " + package.MainType()));
}

}  // namespace

ReadResult OoxmlReader::Read(const InputFile& file, const SheetOptions& sheetOptions) {
  // A password-protected package is a compound file holding the encrypted
  // zip; it says so, as an encrypted Excel workbook does.
  if (platform::CompoundFile::HasSignature(file.Bytes())) {
    const platform::CompoundFile* compound = file.Compound();
    if (!compound) return ReadResult::Failure(std::string(kNotPackage) + "a damaged compound file");
    for (const std::u16string& name : compound->RootStreamNames()) {
      if (name == u"EncryptedPackage") {
        ReadResult result = ReadResult::Read("encrypted file.\r\n");
        result.MarkPartial("encrypted: the text needs the document's password");
        return result;
      }
    }
    return ReadResult::Failure(std::string(kNotPackage) + "a compound file without an EncryptedPackage stream");
  }
  std::string error;
  // limits::kMaxDecodedBytes bounds how much the archive may inflate.
  auto package = ooxml::OpcPackage::Open(file.Bytes(), limits::kMaxDecodedBytes, &error);
  if (!package) return ReadResult::Failure(std::string(kNotPackage) + error);
  ReadResult result = MainText(*package, sheetOptions);
  if (!result.Failed()) {
    // Counts the text gives (the sheets) stand; the properties fill the rest.
    const auto sheets = result.metadata.sheets;
    ooxml::ReadDocumentProperties(*package, result.metadata);
    if (sheets) result.metadata.sheets = sheets;
  }
  return result;
}

}  // namespace scrivo
