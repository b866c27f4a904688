// Builds "PowerPoint Document" record streams for tests: atoms and containers
// with their 8-byte headers, nested as the test needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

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

inline constexpr std::uint16_t kOutlineTextRef = 0x0F9E;
inline constexpr std::uint16_t kTextHeader = 0x0F9F;
inline constexpr std::uint16_t kSlideNumberField = 0x0FD8;
inline constexpr std::uint16_t kGenericDateField = 0x0FF8;
inline constexpr std::size_t kEditBytes = 36;  // a user edit atom with its header

inline Bytes U32Atom(std::uint16_t type, std::uint32_t value) {
  Bytes body;
  testsupport::AppendU32le(body, value);
  return Atom(type, body);
}
// Where a slide's drawing shows placeholder text number `index` of the slide list.
inline Bytes OutlineRef(std::uint32_t index) { return U32Atom(kOutlineTextRef, index); }
inline Bytes TextHeader(std::uint32_t kind = 4) { return U32Atom(kTextHeader, kind); }
// A field at `position` of the text before it (its stand-in is `*`).
inline Bytes Field(std::uint16_t type, std::uint32_t position) {
  Bytes body;
  testsupport::AppendU32le(body, position);
  return Atom(type, body);
}
// A shape whose text box holds `records`, and a drawing of shapes.
inline Bytes Shape(const Bytes& records) { return Container(0xF004, {Container(0xF00D, {records})}); }
inline Bytes Drawing(const Bytes& shapes) {
  return Container(0x040C, {Container(0xF002, {Container(0xF003, {shapes})})});
}

// The user edit of a save whose persist directory is at `directoryAt`;
// `previous` is the earlier save's edit (0: none).
inline Bytes UserEdit(std::uint32_t directoryAt, std::uint32_t previous = 0) {
  Bytes edit;
  testsupport::AppendU32le(edit, 0);            // last slide viewed
  testsupport::AppendU32le(edit, 0x03000000);   // versions
  testsupport::AppendU32le(edit, previous);
  testsupport::AppendU32le(edit, directoryAt);
  testsupport::AppendU32le(edit, 1);            // the document's persist id
  edit.resize(28);
  return Atom(kUserEdit, edit);
}

// The slide list of a document: a persist atom for each listed persist id,
// each followed by that slide's placeholder texts (a text header and a text
// atom each).
inline Bytes SlideList(const std::vector<std::uint32_t>& ids,
                       const std::vector<std::vector<std::u16string>>& placeholders = {}) {
  Bytes list;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    Bytes persist;
    testsupport::AppendU32le(persist, ids[k]);
    persist.resize(20);
    list = Join({list, Atom(kSlidePersist, persist)});
    if (k < placeholders.size()) {
      for (const std::u16string& text : placeholders[k]) list = Join({list, TextHeader(), Chars(text)});
    }
  }
  return HeaderWith(kSlideList, 0xF, 0, list);
}

// A presentation stream as PowerPoint saves it: the document with its slide
// list, the slides (stored in the order given, each with the records given),
// the persist directory and the user edit that points to it. `listed` names
// the stored slides (by index) in the order the slide list shows them, with
// their placeholder texts.
inline Bytes DeckOf(const std::vector<Bytes>& stored, const std::vector<std::size_t>& listed,
                    const std::vector<std::vector<std::u16string>>& placeholders = {}, const Bytes& extra = {}) {
  // Persist ids: 1 is the document, 2 + i the i-th stored slide.
  std::vector<std::uint32_t> ids;
  for (const std::size_t i : listed) ids.push_back(static_cast<std::uint32_t>(2 + i));
  Bytes stream = Container(kDocument, {SlideList(ids, placeholders)});
  std::vector<std::uint32_t> offsets{0};
  for (const Bytes& records : stored) {
    offsets.push_back(static_cast<std::uint32_t>(stream.size()));
    stream = Join({stream, Container(kSlide, {records})});
  }
  stream = Join({stream, extra});
  Bytes directory;
  testsupport::AppendU32le(directory, 1u | static_cast<std::uint32_t>(offsets.size()) << 20);
  for (const std::uint32_t offset : offsets) testsupport::AppendU32le(directory, offset);
  const auto directoryAt = static_cast<std::uint32_t>(stream.size());
  stream = Join({stream, Atom(kPersistDirectory, directory)});
  return Join({stream, UserEdit(directoryAt)});
}

// The same with one text atom on each slide.
inline Bytes Deck(const std::vector<std::u16string>& stored, const std::vector<std::size_t>& listed,
                  const Bytes& extra = {}) {
  std::vector<Bytes> slides;
  for (const std::u16string& text : stored) slides.push_back(Chars(text));
  return DeckOf(slides, listed, {}, extra);
}

// A later fast save appended to `stream` (whose last record is its user
// edit): new versions of the parts given by persist id, a persist directory
// naming them and a user edit leading back to the earlier one.
inline Bytes SaveAgain(const Bytes& stream, const std::vector<std::pair<std::uint32_t, Bytes>>& parts) {
  Bytes out = stream;
  Bytes directory;
  for (const auto& [id, record] : parts) {
    testsupport::AppendU32le(directory, id | 1u << 20);
    testsupport::AppendU32le(directory, static_cast<std::uint32_t>(out.size()));
    out = Join({out, record});
  }
  const auto directoryAt = static_cast<std::uint32_t>(out.size());
  out = Join({out, Atom(kPersistDirectory, directory)});
  return Join({out, UserEdit(directoryAt, static_cast<std::uint32_t>(stream.size() - kEditBytes))});
}

// A compound file whose "PowerPoint Document" stream is `stream`.
inline Bytes Presentation(const Bytes& stream) {
  return testsupport::BuildCompoundFile({{u"PowerPoint Document", stream}}).bytes;
}

}  // namespace ppttest
