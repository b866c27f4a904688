// The per-file options record. The driver builds it with these defaults for
// every file; readers receive the fields they use.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "converter/core/limits.h"

namespace scrivo {

// Per-page progress of the PDF reader: the progress text and the caller's value.
using ProgressCallback = std::function<void(std::string_view text, int user)>;

struct ConvertOptions {
  int useFormatReaders = 1;   // 0: every file goes to the plain-text reader
  int textEncoding = 0;       // plain text: 0 detect, 1 SJIS, 2 JIS, 3 EUC-JP, 4 UTF-8, 5 UTF-16
  int repairLineBreaks = 1;   // plain text: give text without CR LF pairs CR LF breaks
  int docReader = 1;          // ".doc": 1 Word, 2 OASYS, other values plain text
  int layoutBreaks = 1;       // Matsu and OASYS: reproduce the document's line layout
  int oasysExtraChars = 1;    // OASYS: translate extended character rows
  int cellLabels = 0;         // worksheets: write row/cell labels
  int cellPerLine = 0;        // worksheets: one line per cell instead of per row
  int includeNumbers = 1;     // worksheets: write numeric cells
  // Excel: numbers in the General format. Below 0 (the default) they show as
  // spreadsheets show them (up to 10 significant digits, scientific notation
  // when very large or small); 0 or more fixes them to that many decimals,
  // trailing zeros dropped.
  int generalDecimals = -1;
  int listSharedStrings = 0;  // Excel: write the shared string table instead of cells
  int unused11 = 0;
  int jtdFieldMarks = 1;      // Ichitaro: write marks for embedded items
  int pdfEnable = -1;         // bit 0: "pdf" goes to the PDF reader
  int handled = 0;            // set by dispatch: a skip or a dedicated reader decided
  int pdfRawOrder = 0;        // PDF: 1 = text in content-stream order instead of reading order
  ProgressCallback progressCallback;  // PDF: per-page progress, empty = none
  int progressUser = 0;
  // The output will be Unicode: a plain text in UTF-8 or UTF-16 stays UTF-8
  // instead of being converted to Shift_JIS (which loses what it cannot hold).
  bool unicodeOutput = false;
  // Documents inside this one (archive members, attachments, embedded
  // objects): whether to take them out at all, and how many bytes they may
  // unpack to, what the document's container levels above it left.
  bool readEmbedded = true;
  std::uint64_t unpackBudget = limits::kMaxDecodedBytes;
};

}  // namespace scrivo
