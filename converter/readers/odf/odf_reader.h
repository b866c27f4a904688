// OpenDocument files as text: text documents (odt, ott, fodt), spreadsheets
// (ods, ots, fods) and presentations (odp, otp, fodp), packaged (a zip with
// content.xml and styles.xml) or flat (one XML file). UTF-8 with CR LF line
// breaks. A file that is neither, or has no document body, fails; a part
// that breaks off midway keeps the text gathered before the break.
#pragma once

#include <cstddef>
#include <string>

#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

class OdfReader {
 public:
  explicit OdfReader(std::size_t maxTextBytes = limits::kMaxTextBytes,
                     std::size_t maxDecodedBytes = limits::kMaxDecodedBytes)
      : maxTextBytes_(maxTextBytes), maxDecodedBytes_(maxDecodedBytes) {}

  // The worksheet options apply to spreadsheets, as for the Excel reader:
  // cellLabels writes "[R<row>]" per row ("[R<row>C<column>]" per cell with
  // cellPerLine); cellPerLine puts each cell on a line of its own;
  // includeNumbers 0 leaves out numeric, date, boolean and formula cells.
  ExtractedText Read(const InputFile& file, int cellLabels = 0, int cellPerLine = 0,
                     int includeNumbers = 1);

  const std::string& LastError() const { return error_; }

 private:
  std::size_t maxTextBytes_;
  std::size_t maxDecodedBytes_;
  std::string error_;
};

}  // namespace scrivo
