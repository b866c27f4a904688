#include "converter/readers/pdf/cid_unicode.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace scrivo::pdf {
namespace {

// The largest collection (Japan1) has about 23,000 CIDs; a file longer than
// this is not one of these tables and is read no further.
constexpr std::size_t kMaxCids = 1 << 16;

struct Registry {
  std::mutex mutex;
  std::string directory = "/usr/share/poppler/cidToUnicode";
  // By path, so that a table handed out stays valid when the directory changes.
  std::map<std::string, std::unique_ptr<const std::vector<char32_t>>, std::less<>> tables;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

bool KnownOrdering(std::string_view o) { return o == "Japan1" || o == "GB1" || o == "CNS1" || o == "Korea1"; }

// One hexadecimal code point per line, line n for CID n; "0000" unmapped.
std::vector<char32_t> ReadTable(const std::string& path) {
  std::vector<char32_t> table;
  std::ifstream in(path);
  std::string line;
  while (table.size() < kMaxCids && std::getline(in, line)) {
    char32_t cp = 0;
    for (char c : line.substr(0, 6)) {
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) break;
      cp = cp * 16 + static_cast<char32_t>(d);
    }
    table.push_back(cp <= 0x10FFFF ? cp : 0);
  }
  return table;
}

}  // namespace

std::span<const char32_t> CidToUnicodeTable(std::string_view ordering) {
  if (!KnownOrdering(ordering)) return {};
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.tables.find(std::string(r.directory).append("/Adobe-").append(ordering));
  if (it == r.tables.end()) {
    const std::string path = r.directory + "/Adobe-" + std::string(ordering);
    it = r.tables.emplace(path, std::make_unique<const std::vector<char32_t>>(ReadTable(path))).first;
  }
  return *it->second;
}

void SetCidToUnicodeDirectory(std::string directory) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.directory = std::move(directory);
}

}  // namespace scrivo::pdf
