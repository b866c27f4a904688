#include "platform/memory/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

namespace {

void AdviseHugePages(const void* data, std::size_t n) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (n < 2 * kHuge) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + n) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void ReserveLarge(std::string& buffer, std::size_t n) {
  buffer.reserve(n);
  AdviseHugePages(buffer.data(), n);
}

void ReserveLarge(std::vector<std::uint8_t>& buffer, std::size_t n) {
  buffer.reserve(n);
  AdviseHugePages(buffer.data(), n);
}

}  // namespace platform
