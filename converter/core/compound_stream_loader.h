// How readers of compound (OLE structured storage) documents fetch their
// streams: one root-level stream, whole, by name. The file is parsed once
// (the InputFile keeps the parse), and a stream view that needs a copy is
// copied once and kept with the file; the document must outlive the views.
#pragma once

#include <cstdint>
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
  // that the file keeps: the view is valid while the file lives, and a
  // second view of the stream costs neither a copy nor budget.
  std::optional<std::span<const std::uint8_t>> StreamView(const InputFile& file, std::string_view name);
  const std::string& LastError() const { return error_; }
  // The parsed compound file (for its summary properties), or null when the
  // file is none (`LastError()` says why).
  const platform::CompoundFile* Compound(const InputFile& file) { return Parse(file) ? compound_ : nullptr; }

 private:
  // The file's parse; false (with the reason in error_) when it is no
  // well-formed compound file.
  bool Parse(const InputFile& file);

  const platform::CompoundFile* compound_ = nullptr;
  std::string error_;
  std::size_t budget_;
};

}  // namespace scrivo
