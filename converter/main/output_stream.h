// A stream buffer over a file descriptor that remembers why a write failed,
// so that the program can say so (a full disk, a reader that went away)
// instead of ending as if all had been written.
#pragma once

#include <array>
#include <cstdint>
#include <streambuf>

namespace scrivo {

class DescriptorOutputBuffer : public std::streambuf {
 public:
  explicit DescriptorOutputBuffer(int fd);
  ~DescriptorOutputBuffer() override;
  DescriptorOutputBuffer(const DescriptorOutputBuffer&) = delete;
  DescriptorOutputBuffer& operator=(const DescriptorOutputBuffer&) = delete;

  // The errno of the first failed write, 0 while every write succeeded.
  int Error() const { return error_; }
  // After a failed write: when the output is a regular file, cuts it back to
  // where the last successful flush ended (the end of the last whole record
  // of a run that flushes after each), so no record is left cut off. True
  // when something was cut.
  bool CutBackToLastFlush();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize n) override;
  int sync() override;

 private:
  bool WriteOut(const char* data, std::size_t n);
  bool Drain();

  int fd_;
  int error_ = 0;
  std::uint64_t written_ = 0;  // bytes the descriptor took
  std::uint64_t flushed_ = 0;  // written_ at the last successful flush
  std::array<char, 1 << 16> buffer_;  // not zeroed: only what was put in is written
};

}  // namespace scrivo
