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
inline constexpr std::uint16_t kSlideList = 0x0FF0;
inline constexpr std::uint16_t kSlidePersist = 0x03F3;
inline constexpr std::uint16_t kPersistDirectory = 0x1772;
inline constexpr std::uint16_t kUserEdit = 0x0FF5;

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

// A record header with any version and instance.
inline Bytes HeaderWith(std::uint16_t type, std::uint16_t version, std::uint16_t instance, const Bytes& body) {
  Bytes out;
  testsupport::AppendU16le(out, static_cast<std::uint16_t>(version | instance << 4));
  testsupport::AppendU16le(out, type);
  testsupport::AppendU32le(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A presentation stream as PowerPoint saves it: the document with its slide
// list, the slides (each one text atom, stored in the order given), the
// persist directory and the user edit that points to it. `listed` names the
// stored slides (by index) in the order the slide list shows them.
inline Bytes Deck(const std::vector<std::u16string>& stored, const std::vector<std::size_t>& listed,
                  const Bytes& extra = {}) {
  // Persist ids: 1 is the document, 2 + i the i-th stored slide.
  Bytes list;
  for (const std::size_t i : listed) {
    Bytes persist;
    testsupport::AppendU32le(persist, static_cast<std::uint32_t>(2 + i));
    persist.resize(20);
    list = Join({list, Atom(kSlidePersist, persist)});
  }
  const Bytes document = Container(kDocument, {HeaderWith(kSlideList, 0xF, 0, list)});
  Bytes stream = document;
  std::vector<std::uint32_t> offsets{0};
  for (const std::u16string& text : stored) {
    offsets.push_back(static_cast<std::uint32_t>(stream.size()));
    stream = Join({stream, Container(kSlide, {Chars(text)})});
  }
  stream = Join({stream, extra});
  Bytes directory;
  testsupport::AppendU32le(directory, 1u | static_cast<std::uint32_t>(offsets.size()) << 20);
  for (const std::uint32_t offset : offsets) testsupport::AppendU32le(directory, offset);
  const auto directoryAt = static_cast<std::uint32_t>(stream.size());
  stream = Join({stream, Atom(kPersistDirectory, directory)});
  Bytes edit;
  testsupport::AppendU32le(edit, 0);            // last slide viewed
  testsupport::AppendU32le(edit, 0x03000000);   // versions
  testsupport::AppendU32le(edit, 0);            // no earlier edit
  testsupport::AppendU32le(edit, directoryAt);
  testsupport::AppendU32le(edit, 1);            // the document's persist id
  edit.resize(28);
  return Join({stream, Atom(kUserEdit, edit)});
}

// A compound file whose "PowerPoint Document" stream is `stream`.
inline Bytes Presentation(const Bytes& stream) {
  return testsupport::BuildCompoundFile({{u"PowerPoint Document", stream}}).bytes;
}

}  // namespace ppttest
