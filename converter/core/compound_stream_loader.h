// How readers of compound (OLE structured storage) documents fetch their
// streams: one root-level stream, whole, by name. The file is parsed once per
// loader, so a reader that needs several streams of one document keeps one
// loader; the document must outlive the loader's use of it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/input_file.h"
#include "converter/core/limits.h"
#include "platform/cfb/compound_file.h"

namespace scrivo {

class CompoundStreamLoader {
 public:
  // `budget`: bytes all streams read through this loader may take together
  // (one loader serves one document).
  explicit CompoundStreamLoader(std::size_t budget = limits::kMaxDecodedBytes) : budget_(budget) {}

  // The stream's bytes, or nullopt when the file is no compound file, has no
  // such stream, or its chains are broken (`LastError()` says which). `name`
  // is ASCII or Shift_JIS.
  std::optional<std::vector<std::uint8_t>> ReadStream(const InputFile& file,
                                                      std::string_view name);
  // The stream seen inside the file when it lies there in one piece (no copy,
  // no budget); nullopt otherwise, and ReadStream gives it.
  std::optional<std::span<const std::uint8_t>> StreamInPlace(const InputFile& file, std::string_view name);
  // The stream in place when it lies in one piece, else a copy (ReadStream's)
  // that the loader keeps: the view is valid while the loader lives.
  std::optional<std::span<const std::uint8_t>> StreamView(const InputFile& file, std::string_view name);
  const std::string& LastError() const { return error_; }
  // The parsed compound file (for its summary properties), or null when the
  // file is none (`LastError()` says why).
  const platform::CompoundFile* Compound(const InputFile& file) { return Parse(file) ? &*compound_ : nullptr; }

 private:
  // Parses the file unless it was parsed last; false (with the reason in
  // error_) when it is no well-formed compound file.
  bool Parse(const InputFile& file);

  const std::uint8_t* parsedData_ = nullptr;  // the bytes parsed last
  std::size_t parsedSize_ = 0;
  std::optional<platform::CompoundFile> compound_;
  std::string error_;
  std::size_t budget_;
  std::deque<std::vector<std::uint8_t>> copies_;  // what StreamView had to copy
};

}  // namespace scrivo
