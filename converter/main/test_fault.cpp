/*
 * Reads the comma-separated KIND=NAME list from the SCRIVO_TEST_FAULTS environment variable on
 * every call. It crashes, hangs or throws bad_alloc when a document's file name, or a temporary
 * file's path, contains NAME. Without the compile-time macro, both functions are empty.
 */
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
namespace {

// Calls `apply(kind, name)` for each KIND=NAME item of SCRIVO_TEST_FAULTS.
template <typename Apply>
void ForEachFault(Apply apply) {
  const char* spec = std::getenv("SCRIVO_TEST_FAULTS");
  if (spec == nullptr) return;
  std::string_view rest = spec;
  while (!rest.empty()) {
    // The last item has no comma; find gives npos, which is clamped to the item's end.
    const std::size_t comma = std::min(rest.find(','), rest.size());
    const std::string_view item = rest.substr(0, comma);
    // Drops the item and its comma; after the last item this empties rest and ends the loop.
    rest.remove_prefix(std::min(comma + 1, rest.size()));
    const std::size_t eq = item.find('=');
    // Items without '=' are skipped, and so are items with an empty NAME, which find would match
    // in every name.
    if (eq == std::string_view::npos || eq + 1 == item.size()) continue;
    apply(item.substr(0, eq), item.substr(eq + 1));
  }
}

}  // namespace

void ApplyTestFault(const std::string& path) {
  // With no slash, rfind gives npos and npos + 1 wraps to 0, keeping the whole path; "a/b/doc.pdf"
  // gives "doc.pdf".
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  ForEachFault([&](std::string_view kind, std::string_view wanted) {
    if (name.find(wanted) == std::string_view::npos) return;
    if (kind == "crash") {
      // The sanitizers' own handler would turn the signal into an exit status.
      std::signal(SIGSEGV, SIG_DFL);
      std::raise(SIGSEGV);
    } else if (kind == "hang") {
      // pause returns only after a handled signal, so the loop runs until the process is killed
      // from outside.
      for (;;) ::pause();
    } else if (kind == "oom") {
      throw std::bad_alloc();
    }
  });
}

void ApplyWriteFault(const std::string& temporaryPath) {
  ForEachFault([&](std::string_view kind, std::string_view wanted) {
    // Unlike ApplyTestFault, this matches anywhere in the full temporary path, not only in its
    // file name.
    if (kind == "stall-write" && temporaryPath.find(wanted) != std::string::npos) {
      for (;;) ::pause();
    }
  });
}
#else
void ApplyTestFault(const std::string&) {}
void ApplyWriteFault(const std::string&) {}
#endif

}  // namespace scrivo
