// The records of a "PowerPoint Document" stream: an 8-byte header (version
// and instance, type, body length) and a body, which for a container is a
// list of records. What the reader needs to know of each type.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <cstring>

namespace scrivo::ppt {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kHeaderBytes = 8;

constexpr std::uint16_t kDocument = 0x03E8;
constexpr std::uint16_t kSlide = 0x03EE;
constexpr std::uint16_t kNotes = 0x03F0;
constexpr std::uint16_t kSlidePersistAtom = 0x03F3;
constexpr std::uint16_t kMainMaster = 0x03F8;
constexpr std::uint16_t kHandout = 0x0FC9;
constexpr std::uint16_t kOutlineTextRefAtom = 0x0F9E;
constexpr std::uint16_t kTextHeaderAtom = 0x0F9F;
constexpr std::uint16_t kTextCharsAtom = 0x0FA0;  // UTF-16 little-endian
constexpr std::uint16_t kTextBytesAtom = 0x0FA8;  // low bytes of UTF-16 units
constexpr std::uint16_t kSlideList = 0x0FF0;      // SlideListWithText
constexpr std::uint16_t kUserEditAtom = 0x0FF5;
constexpr std::uint16_t kPersistDirectoryAtom = 0x1772;

// Little-endian integers at places the caller has checked to lie inside the
// data, as one load where the machine is little-endian (every record header
// is read this way).
template <typename T>
T LeAt(const std::uint8_t* b) {
  T v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, b, sizeof v);
  } else {
    for (int i = sizeof(T) - 1; i >= 0; --i) v = static_cast<T>(v << 8 | b[i]);
  }
  return v;
}
inline std::uint16_t Le16(Bytes b, std::size_t at) { return LeAt<std::uint16_t>(b.data() + at); }
inline std::uint32_t Le32(Bytes b, std::size_t at) { return LeAt<std::uint32_t>(b.data() + at); }

// What the reader does with a record of a type.
enum class RecordKind : std::uint8_t {
  kOther,       // an atom: passed over with its body
  kContainer,   // a container by its type: its body is entered
  kPart,        // a container a reader may pass over: a document, slide, notes
                // page, master or handout (a later save may replace it), a slide list
  kText,        // a text atom
  kField,       // a field (slide number, date, header, footer): its stand-in is no text
  kOutlineRef,  // a slide's reference to a placeholder text of the slide list
};

constexpr RecordKind KindOfType(std::uint16_t type) {
  switch (type) {
    case kDocument: case kSlide: case kNotes: case kMainMaster: case kHandout: case kSlideList:
      return RecordKind::kPart;
    case kOutlineTextRefAtom:
      return RecordKind::kOutlineRef;
    // The presentation's own containers and the drawing layer's.
    case 0x03F2: case 0x03FF: case 0x0409:
    case 0x040B: case 0x040C: case 0x0410: case 0x0411: case 0x07D0: case 0x07D5: case 0x07E4:
    case 0x07E6: case 0x0FCC: case 0x0FCE: case 0x0FD7: case 0x0FD9: case 0x0FEE:
    case 0x0FF2: case 0x1005: case 0x1006: case 0x1007: case 0x100D: case 0x100E:
    case 0x100F: case 0x1010: case 0x1388: case 0x1389: case 0x138A: case 0x2EE0: case 0xF000:
    case 0xF001: case 0xF002: case 0xF003: case 0xF004: case 0xF005: case 0xF00D: case 0xF011:
      return RecordKind::kContainer;
    case kTextCharsAtom: case kTextBytesAtom:
      return RecordKind::kText;
    // SlideNumberMC, DateTimeMC, GenericDateMC, HeaderMC, FooterMC, RTFDateTimeMC.
    case 0x0FD8: case 0x0FF7: case 0x0FF8: case 0x0FF9: case 0x0FFA: case 0x1015:
      return RecordKind::kField;
    default:
      return RecordKind::kOther;
  }
}

// The kind of every type, looked up once per record (a record walk touches
// a few pages of the table: the types in use cluster).
inline constexpr auto kKinds = [] {
  std::array<RecordKind, 0x10000> kinds{};
  for (std::size_t type = 0; type < kinds.size(); ++type) kinds[type] = KindOfType(static_cast<std::uint16_t>(type));
  return kinds;
}();

inline RecordKind KindOf(std::uint16_t type) { return kKinds[type]; }

// Atoms that later versions mark with the container version all the same
// (the round-trip atoms of PowerPoint 2007, which hold zip packages).
constexpr bool IsRoundTripAtom(std::uint16_t type) {
  return type == 0x040E || type == 0x040F || (type >= 0x041D && type <= 0x0428) || type == 0x2B0B ||
         type == 0x2B0D;
}

struct Record {
  std::uint32_t head;  // version and instance in the low half, the type in the high half
  std::size_t at;      // where the header starts
  Bytes body;
  std::uint16_t Type() const { return static_cast<std::uint16_t>(head >> 16); }
  std::uint16_t Instance() const { return static_cast<std::uint16_t>((head & 0xFFFF) >> 4); }
  std::size_t End() const { return at + kHeaderBytes + body.size(); }
};

// The record at `p` when its header and body lie inside `stream`.
inline std::optional<Record> RecordAt(Bytes stream, std::size_t p) {
  if (p > stream.size() || stream.size() - p < kHeaderBytes) return std::nullopt;
  const std::uint32_t length = Le32(stream, p + 4);
  if (length > stream.size() - p - kHeaderBytes) return std::nullopt;
  return Record{Le32(stream, p), p, stream.subspan(p + kHeaderBytes, length)};
}

}  // namespace scrivo::ppt
