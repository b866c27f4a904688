// The temporary files a program is writing at the moment, so that a program
// that is interrupted can remove them instead of leaving them beside the
// files they were to replace. Safe to use from several threads.
#pragma once

#include <mutex>
#include <set>
#include <string>

namespace platform {

class TemporaryFiles {
 public:
  virtual ~TemporaryFiles() = default;

  // mkstemp on `pattern` (its XXXXXX replaced), the name remembered until
  // Forget. The descriptor, or -1 with errno set.
  int Create(std::string& pattern);
  void Forget(const std::string& name);
  // Removes every file still remembered and keeps the lock, so that no file
  // is made after: for the last moments of an interrupted program.
  void RemoveAllAndHold();

 protected:
  // Told each new name once it is remembered (a test can stop here).
  virtual void Created(const std::string& /*name*/) {}

 private:
  std::mutex mutex_;
  std::set<std::string> names_;
};

}  // namespace platform
