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

}  // namespace platform
