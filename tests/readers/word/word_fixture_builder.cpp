#include "tests/readers/word/word_fixture_builder.h"

#include <algorithm>

#include "tests/support/compound_file_writer.h"

namespace wordtest {

using testsupport::PutU16le;
using testsupport::PutU32le;

Bytes WordStream(const FibFields& f, std::size_t size) {
  Bytes s(std::max<std::size_t>(size, 1024), 0);
  PutU16le(s, 0x00, f.wIdent);
  PutU16le(s, 0x02, f.nFib);
  PutU16le(s, 0x04, f.nProduct);
  PutU16le(s, 0x0A, f.flags);
  PutU32le(s, 0x18, f.fcMin);
  PutU32le(s, 0x1C, f.fcMac);
  PutU32le(s, 0x1A2, f.fcClx);
  PutU32le(s, 0x1A6, f.lcbClx);
  return s;
}

void Place(Bytes& stream, std::size_t at, const Bytes& text) {
  if (stream.size() < at + text.size()) stream.resize(at + text.size());
  std::copy(text.begin(), text.end(), stream.begin() + static_cast<std::ptrdiff_t>(at));
}

Bytes Utf16le(std::u16string_view text) {
  Bytes out;
  for (const char16_t u : text) testsupport::AppendU16le(out, u);
  return out;
}

Bytes Raw(std::string_view text) { return {text.begin(), text.end()}; }

Bytes PieceList(const std::vector<Piece>& pieces) {
  Bytes body;
  std::uint32_t cp = 0;
  testsupport::AppendU32le(body, cp);
  for (const Piece& p : pieces) testsupport::AppendU32le(body, cp += p.chars);
  for (const Piece& p : pieces) {
    testsupport::AppendU16le(body, 0);
    testsupport::AppendU32le(body, p.fc);
    testsupport::AppendU16le(body, 0);
  }
  Bytes entry{0x02};
  testsupport::AppendU32le(entry, static_cast<std::uint32_t>(body.size()));
  return entry + body;
}

Bytes PropertyEntry(std::uint16_t cb) {
  Bytes entry{0x01};
  testsupport::AppendU16le(entry, cb);
  entry.resize(entry.size() + cb, 0xFF);  // would be an unknown entry if walked
  return entry;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace wordtest
