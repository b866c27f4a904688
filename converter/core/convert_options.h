// The per-file options record, in one group per reader family. The driver
// builds it with these defaults for every file; each reader receives the
// group it uses.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "converter/core/limits.h"
#include "converter/core/ocr_settings.h"
#include "converter/core/text_sink.h"

namespace scrivo {

// Per-page progress of the PDF reader: the progress text and the caller's value.
using ProgressCallback = std::function<void(std::string_view text, int user)>;

// Which reader ".doc" goes to.
enum class DocReaderChoice : std::uint8_t { kPlainText = 0, kWord = 1, kOasys = 2 };

struct PlainTextOptions {
  int encoding = 0;               // 0 detect, 1 SJIS, 2 JIS, 3 EUC-JP, 4 UTF-8, 5 UTF-16
  bool repairLineBreaks = true;   // give text without CR LF pairs CR LF breaks
};

// Worksheets and tables of Excel, Lotus, Office Open XML and OpenDocument.
struct SheetOptions {
  CellLayout cells;               // labels and one line per cell
  bool includeNumbers = true;     // write numeric cells
  // Numbers in the General format. Below 0 (the default) they show as
  // spreadsheets show them (up to 10 significant digits, scientific notation
  // when very large or small); 0 or more fixes them to that many decimals,
  // trailing zeros dropped.
  int generalDecimals = -1;
  bool listSharedStrings = false;  // Excel: write the shared string table instead of cells
};

// Matsu and OASYS.
struct LayoutOptions {
  bool layoutBreaks = true;       // reproduce the document's line layout
  bool oasysExtraChars = true;    // OASYS: translate extended character rows
};

struct IchitaroOptions {
  bool fieldMarks = true;         // write marks for embedded items
};

struct PdfOptions {
  bool enabled = true;            // "pdf" goes to the PDF reader
  bool rawOrder = false;          // text in content-stream order instead of reading order
  ProgressCallback progress;      // per-page progress, empty = none
  int progressUser = 0;
};

struct ConvertOptions {
  bool useFormatReaders = true;   // false: every file goes to the plain-text reader
  DocReaderChoice docReader = DocReaderChoice::kWord;
  PlainTextOptions plainText;
  SheetOptions sheets;
  LayoutOptions layout;
  IchitaroOptions ichitaro;
  PdfOptions pdf;
  // The output will be Unicode. The one part of the output encoding a reader
  // may see: the plain-text reader keeps UTF-8 and UTF-16 sources as UTF-8
  // instead of Shift_JIS (which loses what it cannot hold); the Ichitaro
  // reader hands over UTF-8 instead of Shift_JIS (its row says kAsAsked); the
  // PDF reader keeps characters Shift_JIS lacks instead of trading them for
  // look-alikes. No reader may use it for anything else.
  bool unicodeOutput = false;
  // Documents inside this one (archive members, attachments, embedded
  // objects): whether to take them out at all, and how many bytes they may
  // unpack to, what the document's container levels above it left.
  bool readEmbedded = true;
  std::uint64_t unpackBudget = limits::kMaxDecodedBytes;
  OcrSettings ocr;  // scanned PDF pages and image files
};

}  // namespace scrivo
