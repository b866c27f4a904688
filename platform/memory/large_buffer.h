// Reserving big text buffers so that filling them costs few page faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Reserves capacity for n bytes; for large buffers the kernel is asked to back
// them with huge pages (a hint only: nothing changes where it is refused).
void ReserveLarge(std::string& buffer, std::size_t n);
void ReserveLarge(std::vector<std::uint8_t>& buffer, std::size_t n);

// Makes `buffer` (reserved beforehand) hold at least `need` bytes, and at
// most `bound`, growing it a step at a time: resize zeroes what it adds, and
// in steps it does so just before those bytes are written over, while they
// are still in cache, instead of in one more pass over all of memory.
void GrowStep(std::string& buffer, std::size_t need, std::size_t bound);
inline void GrowInSteps(std::string& buffer, std::size_t need, std::size_t bound) {
  if (buffer.size() < need) GrowStep(buffer, need, bound);
}

}  // namespace platform
