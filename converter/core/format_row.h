// One row of the format registry (converter/formats/): what a format is
// called, the extensions it takes, how its bytes are recognised and the
// function that reads it. The core dispatches over rows it is given and
// knows no reader; the registry, above the readers, lists them.
#pragma once

#include <span>
#include <string_view>

#include "converter/core/content_sniffer.h"
#include "converter/core/reader.h"

namespace scrivo {

struct FormatRow {
  std::string_view name;        // for messages and records: "Word", "Excel", ...
  std::string_view extensions;  // blank-separated, lower case
  // The encoding of the text the reader returns; kAsAsked: UTF-8 when the
  // output is Unicode, Shift_JIS otherwise (see ConvertOptions::unicodeOutput).
  TextEncoding encoding;
  // Extra condition on the options for this row and extension; null = always.
  bool (*accepts)(std::string_view extension, const ConvertOptions& options);
  // What the bytes say of this format; null = the format has no signature.
  ContentMatch (*recognise)(const ContentFacts& facts);
  ReadResult (*read)(const InputFile& file, const ConvertOptions& options);
};

using FormatRows = std::span<const FormatRow>;

// The row for a lower-case extension the options let read, or null.
const FormatRow* FindFormat(FormatRows rows, std::string_view extension, const ConvertOptions& options);
// True when some row lists the extension, whether or not the options let it
// read it.
bool IsFormatExtension(FormatRows rows, std::string_view extension);
// The first row whose recogniser knows the bytes (and whose options accept
// it), with how surely; null when none does.
const FormatRow* FormatForContent(FormatRows rows, const ContentFacts& facts, const ConvertOptions& options,
                                  ContentMatch& match);

}  // namespace scrivo
