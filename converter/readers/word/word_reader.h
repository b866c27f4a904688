// The reader for word-processor files: RTF, Windows Write, native Word (Word 2
// up to Word 97-and-later, as a compound file or a single file); any other
// content is passed on as it is. The kind is found by content, not by the
// extension. The text is UTF-8 with CR LF line breaks.
#pragma once

#include <cstdint>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "converter/core/reader.h"

namespace scrivo {

class WordReader {
 public:
  // `messages` receives what the user must be told while reading (a console
  // program's message box).
  explicit WordReader(std::ostream& messages = std::cerr) : messages_(messages) {}

  // nullopt only for a compound file without a "WordDocument" stream.
  ExtractedText Read(const InputFile& file);

  // The text of a native Word "WordDocument" stream; the table streams are
  // those of a compound file, absent for a single-file document.
  std::string ReadWordNative(std::span<const std::uint8_t> stream,
                             const std::optional<std::vector<std::uint8_t>>& table0,
                             const std::optional<std::vector<std::uint8_t>>& table1);

  // Why the last read gave less than the whole document (numbers pointing
  // outside the data, a missing stream); empty when nothing was wrong.
  const std::string& Problem() const { return problem_; }

 private:
  std::ostream& messages_;
  std::string problem_;
};

namespace word {

// True for the six bytes that start a Windows Write file.
bool IsWriteFile(std::span<const std::uint8_t> data);
// The text of a Windows Write file: offsets 128 up to fcMac, or the whole
// data when fcMac does not fit.
std::string ReadWrite(std::span<const std::uint8_t> data);

}  // namespace word
}  // namespace scrivo
