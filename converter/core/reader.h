// The contract every format reader follows.
//
// A reader is a class named for what it reads (WordReader, PdfReader, ...) with
// one operation, called once on a fresh object:
//
//   ExtractedText Read(const InputFile& file, <the options it uses>);
//
// The text has CR LF line breaks and is in the encoding its row of the reader
// table (converter/core/dispatch_table.cpp) names: UTF-8 for every reader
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
// nullopt means the reader failed (unrecognised content, a missing stream);
// an empty string is a document without text. A reader never reads outside
// file.Bytes(), bounds every loop and allocation (converter/core/limits.h),
// and stops at limits::kMaxTextBytes keeping the text gathered so far.
//
// A new format is one folder under converter/readers/ (scrivo_reader() in its
// CMakeLists.txt) and one row in converter/core/dispatch_table.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "converter/core/convert_options.h"
#include "converter/core/input_file.h"

namespace scrivo {

using ExtractedText = std::optional<std::string>;

// kAsAsked, only in the reader table: the reader hands over UTF-8 when
// ConvertOptions::unicodeOutput is set and Shift_JIS otherwise (a Unicode
// source whose Japanese output should not go through UTF-8 on the way).
enum class TextEncoding : std::uint8_t { kShiftJis, kUtf8, kAsAsked };

// A document's text together with its encoding, as the converter hands it to
// the driver.
struct DocumentText {
  std::string bytes;
  TextEncoding encoding = TextEncoding::kShiftJis;

  // Compares the bytes only (tests compare a text with its expected bytes).
  friend bool operator==(const DocumentText& text, std::string_view bytes) { return text.bytes == bytes; }
  friend std::ostream& operator<<(std::ostream& out, const DocumentText& text) {
    return out << (text.encoding == TextEncoding::kUtf8 ? "utf-8:" : "shift_jis:") << text.bytes;
  }
};

}  // namespace scrivo
