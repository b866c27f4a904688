#include "platform/files/temporary_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int TemporaryFiles::Create(std::string& pattern) {
  int fd = -1;
  {
    // Made and remembered under one lock: an interruption either finds the
    // name or comes before the file exists.
    std::lock_guard lock(mutex_);
    fd = ::mkstemp(pattern.data());
    if (fd < 0) return -1;
    const int saved = errno;
    names_.insert(pattern);
    errno = saved;
  }
  Created(pattern);
  return fd;
}

void TemporaryFiles::Forget(const std::string& name) {
  std::lock_guard lock(mutex_);
  names_.erase(name);
}

void TemporaryFiles::RemoveAllAndHold() {
  mutex_.lock();
  for (const std::string& name : names_) ::unlink(name.c_str());
  names_.clear();
}

}  // namespace platform
