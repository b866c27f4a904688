// EPUB books as text: the XHTML chapters of the spine in reading order, as
// lines (ChapterText says how). UTF-8 with CR LF line breaks. A file that is
// not a zip archive or has no package document fails, and so does a book of
// which no chapter gives any text but some fail (encrypted ones); a chapter
// that is missing or breaks off keeps what was read and the book goes on.
#pragma once

#include <cstddef>
#include <string>

#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

class EpubReader {
 public:
  explicit EpubReader(std::size_t maxTextBytes = limits::kMaxTextBytes,
                      std::size_t maxDecodedBytes = limits::kMaxDecodedBytes)
      : maxTextBytes_(maxTextBytes), maxDecodedBytes_(maxDecodedBytes) {}

  ExtractedText Read(const InputFile& file);

  // What went wrong last (the first chapter that failed, and why).
  const std::string& LastError() const { return error_; }

 private:
  std::size_t maxTextBytes_;
  std::size_t maxDecodedBytes_;
  std::string error_;
};

}  // namespace scrivo
