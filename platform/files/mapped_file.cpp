#include "platform/files/mapped_file.h"

#include <sys/mman.h>

namespace platform {

std::unique_ptr<MappedFile> MappedFile::Map(int fd, std::size_t size) {
  if (size == 0) return nullptr;
  // Populated at once: one pass over the page cache instead of a fault per page.
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (p == MAP_FAILED) return nullptr;
  return std::unique_ptr<MappedFile>(new MappedFile(static_cast<const std::uint8_t*>(p), size));
}

MappedFile::~MappedFile() {
  ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace platform
