// Builds OASYS documents for tests: record files (".oa2"), cell files
// (".oas") and compound files (".oa3") around OASYS text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport::oasys {

using Bytes = std::vector<std::uint8_t>;

struct Record {
  std::uint8_t kind = 0xF0;
  std::uint8_t subtype = 0;
  Bytes body;                        // empty for header-only kinds
  std::int64_t declaredLength = -1;  // -1: the body's true length
  bool headerOnly = false;           // kinds F1..F3, F5..FF: no length, no body
};

// The name of the record group that holds the text.
Bytes TextRecordName();
Record NameRecord(const Bytes& name);
Record SizeRecord(std::uint32_t total);
Bytes Records(const std::vector<Record>& records);
// A record file whose text is split into data records of `piece` bytes.
Bytes Oa2Document(const Bytes& text, std::size_t piece = 64);

// Cells from offset 0x300.
Bytes OasFile(const Bytes& cells);
// Shift_JIS text as cells: pairs as JIS cells, ASCII as pairs of single-byte
// characters (the second with bit 7 set), "\n" as the paragraph cell.
Bytes SjisToCells(std::string_view sjis);

// A compound file whose "OasysStreamFileList" names the stream `name`.
Bytes Oa3Document(const Bytes& text, std::string_view name = "TEXT0001.DOC",
                  std::string_view list = {});

}  // namespace testsupport::oasys
