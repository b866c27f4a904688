/*
 * Maps file extensions to format readers through a fixed table and adapts each reader's arguments
 * from ConvertOptions. Rows are searched in order and the first row that lists the extension and
 * whose condition accepts the options wins, so row order decides between readers that share an
 * extension. An extension with no accepting row gets null, and the caller then uses plain text.
 */
#include "converter/core/dispatch_table.h"
#include "converter/readers/ichitaro/jtd_reader.h"
#include "converter/readers/matsu/matsu_reader.h"
#include "converter/readers/oasys/oasys_reader.h"
#include "converter/readers/pdf/pdf_reader.h"
#include "converter/readers/excel/excel_reader.h"
#include "converter/readers/word/word_reader.h"
#include "converter/readers/lotus/lotus_worksheet_reader.h"
#include "converter/readers/powerpoint/powerpoint_reader.h"
#include "converter/readers/odf/odf_reader.h"
#include "converter/readers/epub/epub_reader.h"
#include "converter/readers/ooxml/ooxml_reader.h"
#include "converter/readers/image/image_reader.h"

namespace scrivo {
namespace {

// Only ".doc" is conditional: Word takes it when docReader is 1, OASYS when it is 2. For any other
// choice both rows refuse it, and FindReader returns null.
bool DocIsWord(std::string_view ext, const ConvertOptions& o) { return ext != "doc" || o.docReader == 1; }
bool DocIsOasys(std::string_view ext, const ConvertOptions& o) { return ext != "doc" || o.docReader == 2; }
// Bit 0 of pdfEnable switches the PDF row on.
bool PdfEnabled(std::string_view, const ConvertOptions& o) { return (o.pdfEnable & 1) != 0; }

// Word precedes OASYS, so ".doc" reaches OASYS only when DocIsWord refuses it.
constexpr ReaderRow kReaders[] = {
    {"Word", "doc wbk dot rtf wri", TextEncoding::kUtf8, DocIsWord, [](const InputFile& f, const ConvertOptions&) { return WordReader().Read(f); }},
    {"OASYS", "doc oas oa2 oa3", TextEncoding::kShiftJis, DocIsOasys, [](const InputFile& f, const ConvertOptions& o) { return OasysReader().Read(f, o.layoutBreaks, o.oasysExtraChars); }},
    {"Excel", "xls xlk xlt", TextEncoding::kUtf8, nullptr, [](const InputFile& f, const ConvertOptions& o) { return ExcelReader().Read(f, o.cellLabels, o.cellPerLine, o.includeNumbers, o.generalDecimals, o.listSharedStrings); }},
    {"Lotus", "wj2 wj3 wk1 wk3 wk4 123 12m", TextEncoding::kShiftJis, nullptr, [](const InputFile& f, const ConvertOptions& o) { return LotusWorksheetReader().Read(f, o.cellLabels, o.cellPerLine, o.includeNumbers); }},
    {"Ichitaro", "jtd jtt jfw jvw", TextEncoding::kAsAsked, nullptr, [](const InputFile& f, const ConvertOptions& o) { return JtdReader().Read(f, o.jtdFieldMarks, !o.unicodeOutput); }},
    {"Ichitaro", "jbw juw jaw jtw", TextEncoding::kShiftJis, nullptr, [](const InputFile& f, const ConvertOptions&) { return JtdReader().ReadBlockDocument(f); }},
    {"Matsu", "bun", TextEncoding::kShiftJis, nullptr, [](const InputFile& f, const ConvertOptions& o) { return MatsuReader().Read(f, o.layoutBreaks); }},
    {"PowerPoint", "ppt", TextEncoding::kUtf8, nullptr, [](const InputFile& f, const ConvertOptions&) { return PowerPointReader().Read(f); }},
    {"OpenDocument", "odt ott fodt ods ots fods odp otp fodp", TextEncoding::kUtf8, nullptr, [](const InputFile& f, const ConvertOptions& o) { return OdfReader().Read(f, o.cellLabels, o.cellPerLine, o.includeNumbers); }},
    {"EPUB", "epub", TextEncoding::kUtf8, nullptr, [](const InputFile& f, const ConvertOptions&) { return EpubReader().Read(f); }},
    {"Office Open XML", "docx docm dotx dotm xlsx xlsm xltx xltm pptx pptm potx ppsx", TextEncoding::kUtf8, nullptr, [](const InputFile& f, const ConvertOptions& o) {
       return OoxmlReader().Read(f, {o.cellLabels != 0, o.cellPerLine != 0, o.includeNumbers != 0, o.generalDecimals, o.listSharedStrings != 0});
     }},
    {"Image", "jpg jpeg jpe jfif png tif tiff bmp gif webp", TextEncoding::kUtf8, nullptr, [](const InputFile& f, const ConvertOptions& o) -> ExtractedText {
       // A failed OCR read becomes an empty result, so its error text is not passed on.
       ReadResult result = image::ImageReader().Read(f, o.ocr);
       if (result.Failed()) return std::nullopt;
       return std::move(result.text);
     }},
    {"PDF", "pdf", TextEncoding::kUtf8, PdfEnabled, [](const InputFile& f, const ConvertOptions& o) { return pdf::PdfReader().Read(f, o.progressCallback, o.progressUser, {o.pdfRawOrder != 0, o.unicodeOutput, &o.ocr}); }},
};

// Splits `list` on single blanks. For "doc wbk dot" and "dot", "doc" and "wbk" miss, then the last
// word is compared whole and matches.
bool HasWord(std::string_view list, std::string_view word) {
  while (!list.empty()) {
    const std::size_t blank = list.find(' ');
    if (list.substr(0, blank) == word) return true;
    if (blank == std::string_view::npos) break;
    list.remove_prefix(blank + 1);
  }
  return false;
}

}  // namespace

std::span<const ReaderRow> ReaderTable() { return kReaders; }

const ReaderRow* FindReader(std::string_view extension, const ConvertOptions& options) {
  for (const ReaderRow& row : kReaders) {
    // Rows whose condition refuses the options are passed over, so a later row listing the same
    // extension can still match.
    if (HasWord(row.extensions, extension) && (!row.accepts || row.accepts(extension, options))) {
      return &row;
    }
  }
  return nullptr;
}

bool IsReaderExtension(std::string_view extension) {
  for (const ReaderRow& row : kReaders) {
    // The accepts conditions are ignored here, so ".pdf" counts even when the PDF row is off.
    if (HasWord(row.extensions, extension)) return true;
  }
  return false;
}

const ReaderRow* FindReaderNamed(std::string_view name) {
  // The first row with the name is returned, so "Ichitaro" gives the jtd row, never the
  // block-document row.
  for (const ReaderRow& row : kReaders) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace scrivo
