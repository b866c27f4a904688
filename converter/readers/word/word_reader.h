// The reader for word-processor files: RTF, Windows Write, native Word (Word 2
// up to Word 97-and-later, as a compound file or a single file). The kind is
// found by content, not by the extension; content of none of these kinds
// fails ("not a Word document"), and the dispatcher reads text under a Word
// name as plain text. The text is UTF-8 with CR LF line breaks; in a Word 97
// document the main text is followed by the other stories in the order the
// file keeps them (footnotes, headers, comments, endnotes, text boxes), and
// RTF gives its notes and shape text in the same order. The metadata comes
// from a compound file's summary property sets, or from RTF's \info.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "converter/core/reader.h"

namespace scrivo {

class WordReader {
 public:
  ReadResult Read(const InputFile& file);

  // The text of a native Word "WordDocument" stream; the table streams are
  // those of a compound file, absent for a single-file document.
  ReadResult ReadWordNative(std::span<const std::uint8_t> stream,
                            const std::optional<std::vector<std::uint8_t>>& table0,
                            const std::optional<std::vector<std::uint8_t>>& table1);

 private:
  // The text of the file's content or of its text stream, by its kind.
  ReadResult ReadContent(std::span<const std::uint8_t> data,
                         const std::optional<std::vector<std::uint8_t>>& table0,
                         const std::optional<std::vector<std::uint8_t>>& table1);
};

namespace word {

// True for the six bytes that start a Windows Write file.
bool IsWriteFile(std::span<const std::uint8_t> data);
// The text of a Windows Write file: offsets 128 up to fcMac, or the whole
// data when fcMac does not fit (`whole` then says so).
std::string ReadWrite(std::span<const std::uint8_t> data, bool* whole = nullptr);

}  // namespace word
}  // namespace scrivo
