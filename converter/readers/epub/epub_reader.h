// EPUB books as text: the XHTML chapters of the spine in reading order, as
// lines (ChapterText says how). UTF-8 with CR LF line breaks, and the
// package document's metadata. A file that is not a zip archive or has no
// package document fails, and so does a book of which no chapter gives any
// text but some fail (encrypted ones); a chapter that is missing or breaks
// off keeps what was read, the book goes on and the result is partial, with
// the chapter named.
#pragma once

#include <cstddef>

#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

class EpubReader {
 public:
  explicit EpubReader(std::size_t maxTextBytes = limits::kMaxTextBytes,
                      std::size_t maxDecodedBytes = limits::kMaxDecodedBytes)
      : maxTextBytes_(maxTextBytes), maxDecodedBytes_(maxDecodedBytes) {}

  ReadResult Read(const InputFile& file) const;

 private:
  std::size_t maxTextBytes_;
  std::size_t maxDecodedBytes_;
};

}  // namespace scrivo
