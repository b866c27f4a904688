#include "converter/main/test_fault.h"

#ifdef SCRIVO_TEST_FAULTS
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <new>
#include <string_view>
#endif

namespace scrivo {

#ifdef SCRIVO_TEST_FAULTS
void ApplyTestFault(const std::string& path) {
  const char* spec = std::getenv("SCRIVO_TEST_FAULTS");
  if (spec == nullptr) return;
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  std::string_view rest = spec;
  while (!rest.empty()) {
    const std::size_t comma = std::min(rest.find(','), rest.size());
    const std::string_view item = rest.substr(0, comma);
    rest.remove_prefix(std::min(comma + 1, rest.size()));
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos || eq + 1 == item.size()) continue;
    if (name.find(item.substr(eq + 1)) == std::string_view::npos) continue;
    const std::string_view kind = item.substr(0, eq);
    if (kind == "crash") {
      // The sanitizers' own handler would turn the signal into an exit status.
      std::signal(SIGSEGV, SIG_DFL);
      std::raise(SIGSEGV);
    } else if (kind == "hang") {
      for (;;) ::pause();
    } else if (kind == "oom") {
      throw std::bad_alloc();
    }
  }
}
#else
void ApplyTestFault(const std::string&) {}
#endif

}  // namespace scrivo
