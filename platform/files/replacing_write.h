// Writing a whole file so that a failed write never destroys what was there:
// the bytes go to a temporary file in the target's folder, which is then
// renamed over the target.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/temporary_files.h"

namespace platform {

// Writes `bytes` to `target`. A symbolic link is followed to the file it names
// (the link itself stays, as with a shell's `>`), and an existing file keeps
// its permission bits (and its owner where the caller may set it); a new file
// gets 0666 less the umask. An existing target that is not a regular file is
// refused. On failure returns false with the reason in `why`; the target is
// then unchanged. `temporaries`, when given, knows the temporary file while
// it exists.
bool WriteFileReplacing(const std::string& target, std::string_view bytes, std::string& why,
                        TemporaryFiles* temporaries = nullptr);

}  // namespace platform
