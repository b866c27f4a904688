// A bounds-checked cursor over a byte span. Every read either succeeds or
// sets the failed flag and yields zero, so a reader can run a whole record
// parse and check ok() once; nothing ever reads past the span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

using ByteSpan = std::span<const std::uint8_t>;

inline ByteSpan AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Little- and big-endian integers at an absolute offset; nullopt past the end.
std::optional<std::uint16_t> U16le(ByteSpan data, std::size_t at);
std::optional<std::uint32_t> U32le(ByteSpan data, std::size_t at);
std::optional<std::uint64_t> U64le(ByteSpan data, std::size_t at);
std::optional<std::uint16_t> U16be(ByteSpan data, std::size_t at);
std::optional<std::uint32_t> U32be(ByteSpan data, std::size_t at);
// The sub-span [at, at + n), or nullopt when it does not fit.
std::optional<ByteSpan> Slice(ByteSpan data, std::size_t at, std::size_t n);

class ByteReader {
 public:
  explicit ByteReader(ByteSpan data, std::size_t offset = 0) : data_(data), pos_(offset) {
    if (pos_ > data_.size()) Fail();
  }

  std::uint8_t u8();
  std::uint16_t u16le();
  std::uint32_t u32le();
  std::uint64_t u64le();
  std::uint16_t u16be();
  std::uint32_t u32be();
  double f64le();
  // n bytes from the cursor; an empty span (and failure) when fewer remain.
  ByteSpan bytes(std::size_t n);
  void skip(std::size_t n);
  void seek(std::size_t offset);

  bool ok() const { return !failed_; }
  std::size_t pos() const { return pos_; }
  std::size_t size() const { return data_.size(); }
  std::size_t remaining() const { return failed_ ? 0 : data_.size() - pos_; }
  bool atEnd() const { return remaining() == 0; }
  ByteSpan data() const { return data_; }

 private:
  bool Need(std::size_t n);
  void Fail() {
    failed_ = true;
    pos_ = data_.size();
  }

  ByteSpan data_;
  std::size_t pos_;
  bool failed_ = false;
};

}  // namespace platform
