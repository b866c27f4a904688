// Appends bytes to a string through a local buffer, so that the hot loops of
// the text converters write through a plain pointer (kept in a register)
// instead of updating the string byte by byte:
//
//   ChunkWriter w(out);
//   char* p = w.Begin();
//   for (...) { p = w.Room(p); *p++ = ...; }   // up to kMaxRoom bytes per Room
//   w.Finish(p);
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class ChunkWriter {
 public:
  // Small enough that a short text touches few fresh stack pages (each one a
  // page fault), large enough that appending it costs little.
  static constexpr std::size_t kChunk = 1 << 14;
  static constexpr std::size_t kMaxRoom = 64;

  explicit ChunkWriter(std::string& out) : out_(out) {}
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;

  char* Begin() { return buf_; }
  // Guarantees room for kMaxRoom more bytes at the returned position.
  char* Room(char* p) {
    if (p > buf_ + (kChunk - kMaxRoom)) [[unlikely]] {
      out_.append(buf_, static_cast<std::size_t>(p - buf_));
      return buf_;
    }
    return p;
  }
  // Appends what was written up to p.
  void Finish(char* p) { out_.append(buf_, static_cast<std::size_t>(p - buf_)); }

 private:
  std::string& out_;
  char buf_[kChunk];
};

}  // namespace platform
