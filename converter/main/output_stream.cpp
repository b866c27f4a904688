/*
 * Buffers output in a 64 KiB array and hands it to the descriptor with write, counting the bytes
 * taken and keeping the errno of the first failure. sync records that count as the last flush, and
 * CutBackToLastFlush uses it to truncate a regular file back to that point.
 */
#include "converter/main/output_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace scrivo {

DescriptorOutputBuffer::DescriptorOutputBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

DescriptorOutputBuffer::~DescriptorOutputBuffer() { Drain(); }

bool DescriptorOutputBuffer::WriteOut(const char* data, std::size_t n) {
  // Once a write has failed, every later write is refused, so error_ keeps the first errno.
  if (error_ != 0) return false;
  while (n > 0) {
    const ssize_t w = ::write(fd_, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns 0 sets no errno, so it is recorded as EIO.
      error_ = w < 0 ? errno : EIO;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
    written_ += static_cast<std::uint64_t>(w);
  }
  return true;
}

bool DescriptorOutputBuffer::Drain() {
  const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
  // The buffer is reset before it is written, so after a failure its bytes are dropped, not
  // retried.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return WriteOut(buffer_.data(), n);
}

DescriptorOutputBuffer::int_type DescriptorOutputBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize DescriptorOutputBuffer::xsputn(const char* data, std::streamsize n) {
  // Text that fits is copied into the buffer. Otherwise the buffer is drained first, which keeps
  // the byte order.
  const auto room = epptr() - pptr();
  if (n <= room) {
    traits_type::copy(pptr(), data, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  // A large text goes out directly instead of through the buffer.
  if (!Drain() || !WriteOut(data, static_cast<std::size_t>(n))) return 0;
  return n;
}

int DescriptorOutputBuffer::sync() {
  if (!Drain()) return -1;
  flushed_ = written_;
  return 0;
}

bool DescriptorOutputBuffer::CutBackToLastFlush() {
  // The bytes written since the last successful sync; when none were written, there is nothing to
  // cut.
  const std::uint64_t partial = written_ - flushed_;
  struct stat st {};
  if (partial == 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The offset is just past the last byte written (also when appending).
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  // For example, an offset of 1000 with 300 bytes since the flush truncates the file to 700.
  if (end < 0 || static_cast<std::uint64_t>(end) < partial) return false;
  return ::ftruncate(fd_, end - static_cast<off_t>(partial)) == 0;
}

}  // namespace scrivo
