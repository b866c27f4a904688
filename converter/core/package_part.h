// One part of a zipped package (OpenDocument, EPUB, Office Open XML) read as
// XML: the entry is looked up, inflated within the archive's budget as it is
// parsed, and handed to the handler piece by piece.
//
// One rule for what goes wrong, whichever reader asks: a missing entry and an
// entry that cannot be inflated or parsed each give a reason naming the entry
// ("content.xml: missing", "EPUB/text/ch001.xhtml: mismatched tag at line 9").
// A part that breaks off has by then handed the handler everything before the
// fault: that text is kept, and the result is partial with the reason
// (PartRead::Report). Whether a missing part fails the whole document is the
// reader's call (content.xml does, one chapter of a book does not).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "converter/core/read_result.h"
#include "platform/xml/xml_parser.h"
#include "platform/zip/zip_archive.h"

namespace scrivo {

struct PartRead {
  enum class Status : std::uint8_t { kRead, kMissing, kBroken };
  Status status = Status::kRead;
  std::string reason;  // names the entry; empty when read

  bool Read() const { return status == Status::kRead; }
  bool Missing() const { return status == Status::kMissing; }
  // The part's fault, if any, in the result: what was read stays, the result
  // is partial and says why.
  void Report(ReadResult& result) const {
    if (!Read()) result.MarkPartial(reason);
  }
};

struct PartOptions {
  platform::xml::XmlParser::Options xml{};
  // Asked after each inflated piece; true ends the part there and it counts
  // as read (the reader has all the text it may keep).
  std::function<bool()> enough;
};

// Streams the entry of that name through `handler`.
PartRead ParsePackagePart(platform::zip::ZipArchive& archive, std::string_view name,
                          platform::xml::XmlHandler& handler, const PartOptions& options = {});
// The same for an entry already found (its name is the one in reasons).
PartRead ParsePackagePart(platform::zip::ZipArchive& archive, const platform::zip::ZipEntry& entry,
                          platform::xml::XmlHandler& handler, const PartOptions& options = {});

}  // namespace scrivo
