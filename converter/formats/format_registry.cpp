/*
 * Builds the ordered list of format rows that the converter dispatches over, once per process.
 * Each row is compiled in only when its reader's SCRIVO_READER_ macro is defined, so leaving a
 * reader out of the build drops its row and nothing else. The list is built by an immediately
 * invoked lambda the first time Formats is called, and later calls return the same rows. Rows keep
 * the order of the push_back calls, which sets both extension and content precedence.
 */
#include "converter/formats/format_registry.h"

#include <vector>

#ifdef SCRIVO_READER_word
#include "converter/readers/word/word_format.h"
#endif
#ifdef SCRIVO_READER_oasys
#include "converter/readers/oasys/oasys_format.h"
#endif
#ifdef SCRIVO_READER_excel
#include "converter/readers/excel/excel_format.h"
#endif
#ifdef SCRIVO_READER_spreadsheetml
#include "converter/readers/spreadsheetml/spreadsheetml_format.h"
#endif
#ifdef SCRIVO_READER_lotus
#include "converter/readers/lotus/lotus_format.h"
#endif
#ifdef SCRIVO_READER_ichitaro
#include "converter/readers/ichitaro/ichitaro_format.h"
#endif
#ifdef SCRIVO_READER_matsu
#include "converter/readers/matsu/matsu_format.h"
#endif
#ifdef SCRIVO_READER_powerpoint
#include "converter/readers/powerpoint/powerpoint_format.h"
#endif
#ifdef SCRIVO_READER_odf
#include "converter/readers/odf/odf_format.h"
#endif
#ifdef SCRIVO_READER_epub
#include "converter/readers/epub/epub_format.h"
#endif
#ifdef SCRIVO_READER_ooxml
#include "converter/readers/ooxml/ooxml_format.h"
#endif
#ifdef SCRIVO_READER_pdf
#include "converter/readers/pdf/pdf_format.h"
#endif
#ifdef SCRIVO_READER_image
#include "converter/readers/image/image_format.h"
#endif
#ifdef SCRIVO_READER_mail
#include "converter/readers/mail/mail_format.h"
#endif
#ifdef SCRIVO_READER_archive
#include "converter/readers/archive/archive_format.h"
#endif

namespace scrivo {

FormatRows Formats() {
  // Row order decides both by extension (".doc": Word before OASYS) and by
  // content (the first recogniser that knows the bytes).
  static const std::vector<FormatRow> rows = [] {
    // Filled in the order the readers take priority; a reader may contribute more than one row.
    std::vector<FormatRow> all;
#ifdef SCRIVO_READER_word
    all.push_back(WordFormat());
#endif
#ifdef SCRIVO_READER_oasys
    all.push_back(OasysFormat());
#endif
#ifdef SCRIVO_READER_excel
    all.push_back(ExcelFormat());
#endif
#ifdef SCRIVO_READER_spreadsheetml
    all.push_back(SpreadsheetMlFormat());
#endif
#ifdef SCRIVO_READER_lotus
    all.push_back(LotusFormat());
#endif
#ifdef SCRIVO_READER_ichitaro
    // Ichitaro adds two rows, the plain format and the block format, in that order, so the plain
    // one is tried first.
    all.push_back(IchitaroFormat());
    all.push_back(IchitaroBlockFormat());
#endif
#ifdef SCRIVO_READER_matsu
    all.push_back(MatsuFormat());
#endif
#ifdef SCRIVO_READER_powerpoint
    all.push_back(PowerPointFormat());
#endif
#ifdef SCRIVO_READER_odf
    all.push_back(OpenDocumentFormat());
#endif
#ifdef SCRIVO_READER_epub
    all.push_back(EpubFormat());
#endif
#ifdef SCRIVO_READER_ooxml
    all.push_back(OfficeOpenXmlFormat());
#endif
#ifdef SCRIVO_READER_pdf
    all.push_back(PdfFormat());
#endif
#ifdef SCRIVO_READER_image
    all.push_back(ImageFormat());
#endif
#ifdef SCRIVO_READER_mail
    // The mail reader adds three rows: a single message, a mailbox and an Outlook message, tried
    // in that order.
    all.push_back(MailFormat());
    all.push_back(MailboxFormat());
    all.push_back(OutlookMessageFormat());
#endif
#ifdef SCRIVO_READER_archive
    // Last: a zip is often a package of a format above.
    all.push_back(ArchiveFormat());
#endif
    return all;
  }();
  // A function-local static is initialised once even when threads make the first call together, so
  // the rows are never built twice.
  return rows;
}

}  // namespace scrivo
