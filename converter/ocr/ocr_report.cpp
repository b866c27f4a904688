/*
 * Copies an OcrReport into a reader's result: lost reasons mark it partial, noted ones only warn,
 * and any read pages add two metadata entries.
 */
#include "converter/ocr/ocr_report.h"

#include "converter/ocr/page_list.h"

namespace scrivo::ocr {

void OcrReport::ApplyTo(ReadResult& result) const {
  for (const OcrReason& reason : reasons) {
    if (reason.lost) {
      result.MarkPartial(reason.text);
    } else {
      result.Warn(reason.text);
    }
  }
  if (!pages.empty()) {
    result.metadata.extra.emplace_back("ocr pages", PageList(pages));
    result.metadata.extra.emplace_back("ocr languages", languages);
  }
}

}  // namespace scrivo::ocr
