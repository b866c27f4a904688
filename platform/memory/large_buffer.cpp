#include "platform/memory/large_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// Buffers of a few pages and more are backed with memory in one call instead
// of one page fault per page as they are first written: page faults are most
// of what filling a fresh buffer costs (many microseconds each in a virtual
// machine). From two huge pages on, huge pages are asked for instead, so that
// faults are few and reserved room that stays unused costs nothing.
void AdviseHugePages(const void* data, std::size_t n) {
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kMinPopulated = 4 * kPage;
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  if (n < 2 * kHuge) {
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (begin + n) & ~(kPage - 1);
    if (n >= kMinPopulated && last > first) {
      ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
#endif
    return;
  }
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (begin + n) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void ReserveLarge(std::string& buffer, std::size_t n) {
  buffer.reserve(n);
  AdviseHugePages(buffer.data(), n);
}

void GrowStep(std::string& buffer, std::size_t need, std::size_t bound) {
  constexpr std::size_t kStep = 256 << 10;  // well within a core's cache
  buffer.resize(std::min(bound, std::max(need, buffer.size() + kStep)));
}

void ReserveLarge(std::vector<std::uint8_t>& buffer, std::size_t n) {
  buffer.reserve(n);
  AdviseHugePages(buffer.data(), n);
}

}  // namespace platform
