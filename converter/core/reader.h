// The contract every format reader follows.
//
// A reader is a class named for what it reads (WordReader, PdfReader, ...) with
// one operation, called once on a fresh object:
//
//   ExtractedText Read(const InputFile& file, <the options it uses>);
//
// The text is Shift_JIS (code page 932) with CR LF line breaks unless the
// reader says otherwise; its size is the length. nullopt means the reader
// failed (unrecognised content, a missing stream); an empty string is a
// document without text. A reader never reads outside file.Bytes(), bounds
// every loop and allocation (converter/core/limits.h), and stops at
// limits::kMaxTextBytes keeping the text gathered so far.
//
// A new format is one folder under converter/readers/ (scrivo_reader() in its
// CMakeLists.txt) and one row in converter/core/dispatch_table.cpp.
#pragma once

#include <optional>
#include <string>

#include "converter/core/convert_options.h"
#include "converter/core/input_file.h"

namespace scrivo {

using ExtractedText = std::optional<std::string>;

}  // namespace scrivo
