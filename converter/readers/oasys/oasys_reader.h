// OASYS word-processor documents: ".oas" cell files, ".oa2" record files,
// ".oa3" compound files (the text stream named in "OasysStreamFileList") and
// ".doc" files that are OASYS text throughout. The text comes out as Shift_JIS
// with CR LF breaks.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "converter/core/reader.h"

namespace scrivo {

class OasysReader {
 public:
  using Bytes = std::span<const std::uint8_t>;

  // `layoutBreaks`: soft line ends become CR LF; `oasysExtraChars`: extended
  // characters go through the extended-character table, else a white square.
  // Fails when the file holds no text stream or record (the reason names
  // what is missing); partial when the text records end before the size
  // they give or the text limit cut the text.
  ReadResult Read(const InputFile& file, int layoutBreaks, int oasysExtraChars);

  // Shift_JIS with two-byte control codes and the extended rows 0xEC..0xEF.
  std::string DecodeOasysText(Bytes data, int layoutBreaks, int oasysExtraChars);
  // Two-byte JIS-style cells from offset 0x300.
  std::string DecodeOasCells(Bytes data, int layoutBreaks, int oasysExtraChars);
  // The text record(s) of a record file through DecodeOasysText; nullopt
  // without a text record.
  ExtractedText DecodeOa2Records(Bytes data, int layoutBreaks, int oasysExtraChars);

  // Why the last Read failed, for tests and diagnostics.
  const std::string& Why() const { return why_; }

 private:
  // Read's text, or nullopt (why_ says why).
  ExtractedText ReadText(const InputFile& file, int layoutBreaks, int oasysExtraChars);

  // DecodeOasysText into `text`, which has room for min(data.size(),
  // limits::kMaxTextBytes) bytes; returns the length. `text` may be data's own
  // bytes: the text is never longer than what was read of it.
  std::size_t DecodeOasysTextInto(Bytes data, char* text, int layoutBreaks, int oasysExtraChars);

  // Writes the cell's text at `at` and moves it past what was written.
  void Cell(std::uint8_t x, std::uint8_t y, bool layout, bool extra, char*& at);

  // The last code ended a paragraph or forced a line, so a following soft
  // line end adds no second break.
  bool breakDone = false;
  std::string why_;
  bool full_ = false;    // the text stopped at limits::kMaxTextBytes
  std::string damage_;   // what was lost, when the text is partial
};

}  // namespace scrivo
