// The format readers and the extensions they take, first matching row wins.
#pragma once

#include <span>
#include <string_view>

#include "converter/core/reader.h"

namespace scrivo {

struct ReaderRow {
  std::string_view name;        // for messages: "Word", "Excel", ...
  std::string_view extensions;  // blank-separated, lower case
  TextEncoding encoding;        // the encoding of the text the reader returns
  // Extra condition on the options for this row and extension; null = always.
  bool (*accepts)(std::string_view extension, const ConvertOptions& options);
  // The reader; null while the format has none yet (plain text then).
  ExtractedText (*read)(const InputFile& file, const ConvertOptions& options);
};

std::span<const ReaderRow> ReaderTable();
// The row for a lower-case extension, or null for the plain-text reader.
const ReaderRow* FindReader(std::string_view extension, const ConvertOptions& options);
// True when some row lists the extension, whether or not the options let it
// read it.
bool IsReaderExtension(std::string_view extension);
// The row of that name, or null (a format whose reader is not built in).
const ReaderRow* FindReaderNamed(std::string_view name);

}  // namespace scrivo
