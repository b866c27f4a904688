// The contract every format reader follows.
//
// A reader is a class named for what it reads (WordReader, PdfReader, ...) with
// one operation, called once on a fresh object, that returns the one result
// (converter/core/read_result.h): text, status, reasons and metadata. Its text
// goes through the text sink (converter/core/text_sink.h), which applies the
// text limit and lays out cells.
//
// The text has CR LF line breaks and is in the encoding its row of the format
// registry (converter/formats/) names: UTF-8 for every reader
// whose source is Unicode or a Western code page (Word, Excel, PowerPoint,
// PDF, the 2007 and OpenDocument formats, EPUB), so that no character is lost
// on the way, and Shift_JIS (code page 932) for the readers whose source
// already is Shift_JIS, JIS or EUC-JP (OASYS, Matsu, Lotus, Ichitaro block
// documents), which need no detour. A row may also say kAsAsked: its reader
// hands over UTF-8 when ConvertOptions::unicodeOutput is set and Shift_JIS
// otherwise (compound Ichitaro documents). A UTF-8 reader that meets
// Shift_JIS inside its document (a Word 6 double-byte run, a PDF CMap that
// passes Shift_JIS through) decodes it to UTF-8. The driver converts once, at
// the end, to the output encoding the user asked for.
//
// A failed result (or nullopt) means the reader could not read the document
// (unrecognised content, a missing stream) and says why; an empty text that is
// read is a document without text. A reader never reads outside file.Bytes(),
// never prints, bounds every loop and allocation (converter/core/limits.h),
// and stops at limits::kMaxTextBytes keeping the text gathered so far, the
// result partial.
//
// A new format is one folder under converter/readers/ (scrivo_reader() in its
// CMakeLists.txt, its row in <format>_format.cpp) and one line in
// converter/formats/format_registry.cpp.
#pragma once

#include <optional>
#include <string>

#include "converter/core/convert_options.h"
#include "converter/core/input_file.h"
#include "converter/core/read_result.h"
#include "converter/core/text_encoding.h"

namespace scrivo {

using ExtractedText = std::optional<std::string>;

}  // namespace scrivo
