/*
 * Implements the bounds-checked reads: each cursor read goes through Need, which on a short span
 * latches the failed flag and moves the cursor to the end, so every later read also fails and
 * yields zero or an empty span.
 */
#include "platform/bytes/byte_reader.h"

#include <bit>
#include <cstring>

namespace platform {

std::optional<ByteSpan> Slice(ByteSpan d, std::size_t at, std::size_t n) {
  // Compares against what remains rather than computing at + n, so no sum can wrap: size 10, at 8,
  // n 5 gives 2 < 5 and nullopt.
  if (at > d.size() || d.size() - at < n) return std::nullopt;
  return d.subspan(at, n);
}

bool ByteReader::Need(std::size_t n) {
  if (failed_ || data_.size() - pos_ < n) {
    Fail();
    return false;
  }
  return true;
}

std::uint8_t ByteReader::u8() { return Need(1) ? data_[pos_++] : 0; }

#define SCRIVO_READ(name, type, fn)          \
  type ByteReader::name() {                  \
    if (!Need(sizeof(type))) return 0;       \
    const type v = *fn(data_, pos_);         \
    pos_ += sizeof(type);                    \
    return v;                                \
  }
SCRIVO_READ(u16le, std::uint16_t, U16le)
SCRIVO_READ(u32le, std::uint32_t, U32le)
SCRIVO_READ(u64le, std::uint64_t, U64le)
SCRIVO_READ(u16be, std::uint16_t, U16be)
SCRIVO_READ(u32be, std::uint32_t, U32be)
#undef SCRIVO_READ

double ByteReader::f64le() { return std::bit_cast<double>(u64le()); }

ByteSpan ByteReader::bytes(std::size_t n) {
  if (!Need(n)) return {};
  ByteSpan s = data_.subspan(pos_, n);
  pos_ += n;
  return s;
}

void ByteReader::skip(std::size_t n) {
  if (Need(n)) pos_ += n;
}

// An offset equal to the size is allowed and leaves the reader at its end.
void ByteReader::seek(std::size_t offset) {
  if (failed_) return;
  if (offset > data_.size()) {
    Fail();
    return;
  }
  pos_ = offset;
}

}  // namespace platform
