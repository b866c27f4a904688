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

namespace detail {

template <typename T, bool kLittle>
std::optional<T> ReadAt(ByteSpan data, std::size_t at) {
  if (at > data.size() || data.size() - at < sizeof(T)) return std::nullopt;
  T v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    const std::size_t shift = kLittle ? i : sizeof(T) - 1 - i;
    v = static_cast<T>(v | static_cast<T>(static_cast<T>(data[at + i]) << (8 * shift)));
  }
  return v;
}

}  // namespace detail

// Little- and big-endian integers at an absolute offset; nullopt past the end.
// Inline: table walks (allocation tables, record headers) call them per entry.
inline std::optional<std::uint16_t> U16le(ByteSpan d, std::size_t at) {
  return detail::ReadAt<std::uint16_t, true>(d, at);
}
inline std::optional<std::uint32_t> U32le(ByteSpan d, std::size_t at) {
  return detail::ReadAt<std::uint32_t, true>(d, at);
}
inline std::optional<std::uint64_t> U64le(ByteSpan d, std::size_t at) {
  return detail::ReadAt<std::uint64_t, true>(d, at);
}
inline std::optional<std::uint16_t> U16be(ByteSpan d, std::size_t at) {
  return detail::ReadAt<std::uint16_t, false>(d, at);
}
inline std::optional<std::uint32_t> U32be(ByteSpan d, std::size_t at) {
  return detail::ReadAt<std::uint32_t, false>(d, at);
}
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
