// A read-only memory map of a whole file: no copy, and pages come from the
// page cache as they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {

class MappedFile {
 public:
  // Maps `size` bytes of the open descriptor; null when the file cannot be
  // mapped (a pipe, a special file), so the caller falls back to reading it.
  static std::unique_ptr<MappedFile> Map(int fd, std::size_t size);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace platform
