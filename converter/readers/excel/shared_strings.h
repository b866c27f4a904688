// The shared string table (SST) of a workbook: strings stored back to back
// in one block, found by their index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes/byte_reader.h"

namespace scrivo::excel {

class SharedStrings {
 public:
  void Add(std::string_view text);
  std::size_t Count() const { return starts_.size(); }
  std::string_view At(std::size_t index) const;

 private:
  std::string block_;
  std::vector<std::size_t> starts_;
};

// Reads an SST record's strings into `store`. `segments` are the SST data and
// the data of the CONTINUE records after it. False, with `why`, when a string
// is cut off or a CONTINUE is missing while strings remain; the strings read
// before that stay in the store.
bool ReadSharedStrings(const std::vector<platform::ByteSpan>& segments, SharedStrings& store,
                       std::string& why);

}  // namespace scrivo::excel
