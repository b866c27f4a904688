#include "converter/readers/archive/member_names.h"

#include "converter/encoding/japanese_encodings.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"

namespace scrivo::archive {
namespace {

bool NeedsDecoding(const std::string& name) {
  return !platform::unicode::IsValidUtf8(name) || name.find('\x1B') != std::string::npos;
}

std::string Decode(const std::string& name, int code) {
  const auto bytes = platform::AsBytes(name);
  switch (code) {
    case encoding::kJis:
      return platform::cp932::ToUtf8(encoding::JisToSjis(bytes));
    case encoding::kEucJp:
      return platform::cp932::ToUtf8(encoding::EucToSjis(bytes));
    case encoding::kUtf8:
      return platform::unicode::RepairUtf8(name);
    default:
      return platform::cp932::ToUtf8(name);
  }
}

}  // namespace

void DecodeMemberNames(std::vector<std::string>& names) {
  // One guess from every such name together: a single short name says little,
  // the archive's names together say which code page wrote them.
  std::string together;
  for (const std::string& name : names) {
    if (!NeedsDecoding(name)) continue;
    together += name;
    together += '\n';
  }
  if (together.empty()) return;
  int code = encoding::DetectEncoding(platform::AsBytes(together));
  if (code == encoding::kUtf16) code = encoding::kShiftJis;  // names hold no NUL bytes: never UTF-16
  for (std::string& name : names) {
    if (NeedsDecoding(name)) name = Decode(name, code);
  }
}

}  // namespace scrivo::archive
