// OpenDocument files as text: text documents (odt, ott, fodt), spreadsheets
// (ods, ots, fods) and presentations (odp, otp, fodp), packaged (a zip with
// content.xml, styles.xml and meta.xml) or flat (one XML file). UTF-8 with
// CR LF line breaks, and the document's metadata. A file that is neither,
// or has no document body, fails with the reason; a part that breaks off
// midway keeps the text gathered before the break and the result is
// partial, with the part named.
#pragma once

#include <cstddef>

#include "converter/core/convert_options.h"
#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

class OdfReader {
 public:
  explicit OdfReader(std::size_t maxTextBytes = limits::kMaxTextBytes,
                     std::size_t maxDecodedBytes = limits::kMaxDecodedBytes)
      : maxTextBytes_(maxTextBytes), maxDecodedBytes_(maxDecodedBytes) {}

  // The worksheet options apply to spreadsheets, as for the Excel reader:
  // labels, one cell per line, and includeNumbers false leaves out numeric,
  // date, boolean and formula cells.
  ReadResult Read(const InputFile& file, const SheetOptions& sheets = {}) const;

 private:
  std::size_t maxTextBytes_;
  std::size_t maxDecodedBytes_;
};

}  // namespace scrivo
