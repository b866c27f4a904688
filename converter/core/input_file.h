// One opened input document: its path and its bytes, read once. Readers take
// what they need from Bytes(); tests and fuzzers build one from memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cfb/compound_file.h"
#include "platform/files/mapped_file.h"

namespace scrivo {

class InputFile {
 public:
  // Reads the whole file. nullopt when it does not exist, is not a regular
  // file, cannot be read, or is larger than limits::kMaxInputBytes; `why`
  // then says which.
  static std::optional<InputFile> Open(const std::string& path, std::string* why = nullptr);
  static InputFile FromBytes(std::string path, std::vector<std::uint8_t> bytes);

  // The path as opened.
  const std::string& FilePath() const { return path_; }
  // The part after the last '/'.
  std::string FileName() const;
  std::uint64_t Length() const { return Bytes().size(); }
  std::span<const std::uint8_t> Bytes() const {
    return mapped_ ? mapped_->Bytes() : std::span<const std::uint8_t>(bytes_);
  }

  // The file parsed as a compound file, once: recognising its kind, its reader
  // and the pass over its embedded objects share the one parse. Null when it
  // is none; `why` then says why.
  const platform::CompoundFile* Compound(std::string* why = nullptr) const;
  // A stream that had to be copied out of the compound file, kept while the
  // file lives so that the reader and the embedded-object pass copy it once;
  // null until kept.
  const std::vector<std::uint8_t>* KeptStream(std::u16string_view name) const;
  const std::vector<std::uint8_t>& KeepStream(std::u16string name, std::vector<std::uint8_t> bytes) const;

 private:
  InputFile(std::string path, std::vector<std::uint8_t> bytes,
            std::shared_ptr<const platform::MappedFile> mapped = nullptr)
      : path_(std::move(path)), bytes_(std::move(bytes)), mapped_(std::move(mapped)) {}
  std::string path_;
  std::vector<std::uint8_t> bytes_;                     // read or given bytes, or
  std::shared_ptr<const platform::MappedFile> mapped_;  // the file mapped in memory

  // What was parsed or copied from the bytes; filled on first use.
  struct CompoundCache;
  CompoundCache& Cache() const;
  mutable std::shared_ptr<CompoundCache> cache_;
};

}  // namespace scrivo
