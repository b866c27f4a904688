#include "converter/core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

#include "converter/core/limits.h"
#include "converter/core/paths.h"

namespace scrivo {
namespace {

// Closes the descriptor on every path out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

}  // namespace

std::optional<InputFile> InputFile::Open(const std::string& path, std::string* why) {
  // Non-blocking, so that opening a FIFO (or a device) cannot wait for a
  // writer for ever: its type is checked before anything is read, and a
  // regular file reads the same either way.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) {
    Fail(why, std::string("cannot open: ") + std::strerror(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Fail(why, "not a regular file");
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(st.st_size) > limits::kMaxInputBytes) {
    Fail(why, "file too large");
    return std::nullopt;
  }
  if (auto mapped = platform::MappedFile::Map(f.fd, static_cast<std::size_t>(st.st_size))) {
    return InputFile(path, {}, std::move(mapped));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(why, std::string("read failed: ") + std::strerror(errno));
      return std::nullopt;
    }
    if (n == 0) break;  // the file shrank while we read it
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return InputFile(path, std::move(bytes));
}

InputFile InputFile::FromBytes(std::string path, std::vector<std::uint8_t> bytes) {
  return InputFile(std::move(path), std::move(bytes));
}

struct InputFile::CompoundCache {
  const std::uint8_t* data = nullptr;  // the bytes this was made from
  std::size_t size = 0;
  bool parsed = false;
  std::optional<platform::CompoundFile> compound;
  std::string error;
  std::deque<std::pair<std::u16string, std::vector<std::uint8_t>>> streams;
};

InputFile::CompoundCache& InputFile::Cache() const {
  // A copy of a file made from memory has bytes of its own: what was parsed
  // from the original's does not serve it.
  const auto bytes = Bytes();
  if (!cache_ || cache_->data != bytes.data() || cache_->size != bytes.size()) {
    cache_ = std::make_shared<CompoundCache>();
    cache_->data = bytes.data();
    cache_->size = bytes.size();
  }
  return *cache_;
}

const platform::CompoundFile* InputFile::Compound(std::string* why) const {
  CompoundCache& cache = Cache();
  if (!cache.parsed) {
    cache.parsed = true;
    cache.compound = platform::CompoundFile::Parse(Bytes(), &cache.error);
    if (!cache.compound && cache.error.empty()) cache.error = "not a compound file";
  }
  if (!cache.compound && why) *why = cache.error;
  return cache.compound ? &*cache.compound : nullptr;
}

const std::vector<std::uint8_t>* InputFile::KeptStream(std::u16string_view name) const {
  for (const auto& [kept, bytes] : Cache().streams) {
    if (kept == name) return &bytes;
  }
  return nullptr;
}

const std::vector<std::uint8_t>& InputFile::KeepStream(std::u16string name, std::vector<std::uint8_t> bytes) const {
  return Cache().streams.emplace_back(std::move(name), std::move(bytes)).second;
}

std::string InputFile::FileName() const { return std::string(FileNameOf(path_)); }

}  // namespace scrivo
