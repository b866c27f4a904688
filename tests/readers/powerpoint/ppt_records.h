// Builds "PowerPoint Document" record streams for tests: atoms and containers
// with their 8-byte headers, nested as the test needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/compound_file_writer.h"

namespace ppttest {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kTextChars = 0x0FA0;
inline constexpr std::uint16_t kTextBytes = 0x0FA8;
inline constexpr std::uint16_t kCString = 0x0FBA;
inline constexpr std::uint16_t kSlide = 0x03EE;
inline constexpr std::uint16_t kNotes = 0x03F0;
inline constexpr std::uint16_t kMainMaster = 0x03F8;
inline constexpr std::uint16_t kDocument = 0x03E8;

// A record header; `claimed` overrides the body length it states.
inline Bytes Header(std::uint16_t type, bool container, std::uint32_t length) {
  Bytes out;
  testsupport::AppendU16le(out, container ? 0x000F : 0x0000);
  testsupport::AppendU16le(out, type);
  testsupport::AppendU32le(out, length);
  return out;
}

inline Bytes Atom(std::uint16_t type, const Bytes& body) {
  Bytes out = Header(type, false, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes Chars(std::u16string_view text) {
  Bytes body;
  for (char16_t u : text) testsupport::AppendU16le(body, u);
  return Atom(kTextChars, body);
}

inline Bytes Latin(std::string_view text) { return Atom(kTextBytes, testsupport::Bytes(text)); }

inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Container(std::uint16_t type, std::initializer_list<Bytes> children) {
  const Bytes body = Join(children);
  return Join({Header(type, true, static_cast<std::uint32_t>(body.size())), body});
}

// A compound file whose "PowerPoint Document" stream is `stream`.
inline Bytes Presentation(const Bytes& stream) {
  return testsupport::BuildCompoundFile({{u"PowerPoint Document", stream}}).bytes;
}

}  // namespace ppttest
