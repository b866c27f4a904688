// The summary property sets of a compound file ("\005SummaryInformation" and
// "\005DocumentSummaryInformation"): what Word, Excel and PowerPoint record
// about a document (title, author, dates, counts). Strings come out as UTF-8
// from the set's code page (Windows-1252 and its single-byte kin, 932, UTF-8)
// or from UTF-16; dates as ISO 8601 in UTC. Damaged sets give what was read
// before the damage, never a read outside the stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/bytes/byte_reader.h"
#include "platform/cfb/compound_file.h"

namespace platform {

struct SummaryProperties {
  std::string title;
  std::string subject;
  std::string author;
  std::string keywords;
  std::string lastAuthor;
  std::string application;
  std::string created;   // "2024-03-01T09:30:00Z"
  std::string modified;
  std::optional<std::int64_t> pages;
  std::optional<std::int64_t> words;
  std::optional<std::int64_t> slides;
};

// Both sets of `file`, where it has them.
SummaryProperties ReadSummaryProperties(const CompoundFile& file);
// One property-set stream, added to `out` (the two FMTIDs are told apart by
// the stream's own identifier).
void ParsePropertySetStream(ByteSpan stream, SummaryProperties& out);

// A FILETIME (100 ns since 1601-01-01 UTC) as ISO 8601; empty for 0 and for
// times outside years 1601..9999.
std::string FileTimeToIso8601(std::uint64_t fileTime);

}  // namespace platform
