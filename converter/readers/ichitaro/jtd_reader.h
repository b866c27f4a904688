// Ichitaro word-processor documents. ".jtd", ".jtt", ".jfw", ".jvw" are
// compound files whose "DocumentText", "LayoutBoxText" and "Footnote" streams
// hold the text; ".jbw", ".juw", ".jaw", ".jtw" are block documents. The
// decoder is chosen by the extension, not by the content.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "converter/core/compound_stream_loader.h"
#include "converter/core/reader.h"

namespace scrivo {

class JtdReader {
 public:
  // UTF-8 text. `jtdFieldMarks`: write marks for embedded items. nullopt
  // when the main text cannot be found or has the wrong header.
  // `shiftJis`: Shift_JIS instead, for output in a Japanese encoding.
  ExtractedText Read(const InputFile& file, int jtdFieldMarks, bool shiftJis = false);
  // A block document's text as it is stored, in Shift_JIS (no detour through
  // UTF-8 for the Japanese output encodings); nullopt as Read.
  ExtractedText ReadBlockDocument(const InputFile& file);
  const std::string& Why() const { return why_; }

 private:
  // The bytes that hold the text: the "DocumentText" stream of a compound
  // file, else the file itself; nullopt (Why() says so) without that stream.
  std::optional<std::span<const std::uint8_t>> MainText(const InputFile& file, CompoundStreamLoader& loader);

  std::string why_;
};

}  // namespace scrivo
