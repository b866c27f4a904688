// Ichitaro word-processor documents. ".jtd", ".jtt", ".jfw", ".jvw" are
// compound files whose "DocumentText", "LayoutBoxText" and "Footnote" streams
// hold the text (a bare "DocumentText" stream is read too); ".jbw", ".juw",
// ".jaw", ".jtw" are block documents. The decoder is chosen by the extension:
// a block document's name gives the block decoder, any other the compound
// one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "converter/core/compound_stream_loader.h"
#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

class JtdReader {
 public:
  // UTF-8 text, or Shift_JIS with `shiftJis` (for output in a Japanese
  // encoding). `fieldMarks`: write marks for embedded items. Fails when the
  // main text cannot be found or has the wrong header; the metadata comes
  // from the summary property sets of a compound document.
  ReadResult Read(const InputFile& file, bool fieldMarks, bool shiftJis = false);
  // A block document's text as it is stored, in Shift_JIS (no detour through
  // UTF-8 for the Japanese output encodings); fails as Read; partial when its
  // text chain is shorter than the text's length.
  ReadResult ReadBlockDocument(const InputFile& file);

  // The text limit, for tests.
  void SetLimit(std::size_t limit) { limit_ = limit; }

 private:
  // The bytes that hold the text: the "DocumentText" stream of a compound
  // file, else the file itself; nullopt (`why_` says so) without that stream.
  std::optional<std::span<const std::uint8_t>> MainText(const InputFile& file, CompoundStreamLoader& loader);
  ReadResult Block(std::span<const std::uint8_t> main, TextEncoding encoding);

  std::string why_;
  std::size_t limit_ = limits::kMaxTextBytes;
};

}  // namespace scrivo
