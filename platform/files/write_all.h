// Writing every byte to a descriptor, through short writes and interrupted
// calls.
#pragma once

#include <string_view>

namespace platform {

// False when a write fails (errno tells why) or writes nothing.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace platform
