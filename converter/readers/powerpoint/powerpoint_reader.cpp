#include "converter/readers/powerpoint/powerpoint_reader.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "converter/core/compound_stream_loader.h"
#include "converter/core/limits.h"
#include "platform/cfb/compound_file.h"
#include "platform/unicode/utf8.h"
#include "platform/memory/large_buffer.h"

namespace scrivo {
namespace {

constexpr std::string_view kStreamName = "PowerPoint Document";
constexpr std::string_view kCurrentUserStream = "Current User";
constexpr std::uint16_t kTextCharsAtom = 0x0FA0;  // UTF-16 little-endian
constexpr std::uint16_t kTextBytesAtom = 0x0FA8;  // low bytes of UTF-16 units
constexpr std::uint16_t kDocument = 0x03E8;
constexpr std::uint16_t kSlide = 0x03EE;
constexpr std::uint16_t kSlideList = 0x0FF0;      // SlideListWithText
constexpr std::uint16_t kSlidePersistAtom = 0x03F3;
constexpr std::uint16_t kUserEditAtom = 0x0FF5;
constexpr std::uint16_t kPersistDirectoryAtom = 0x1772;
constexpr std::uint32_t kContainerVersion = 0xF;
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kMaxEdits = 4096;  // user edits followed back through a document's saves

constexpr bool IsAscending(std::span<const std::uint16_t> values) {
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (values[i - 1] >= values[i]) return false;
  }
  return true;
}

// Little-endian integers at offsets the caller has checked to lie inside `b`.
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return Le16(b, at) | static_cast<std::uint32_t>(Le16(b, at + 2)) << 16;
}

// Record types whose body is a list of records (the presentation's own and
// the drawing layer's containers), in ascending order.
constexpr std::uint16_t kContainerTypes[] = {
    0x03E8, 0x03EE, 0x03F0, 0x03F2, 0x03F8, 0x03FF, 0x0409, 0x040B, 0x040C, 0x0410, 0x0411,
    0x07D0, 0x07D5, 0x07E4, 0x07E6, 0x0FC9, 0x0FCC, 0x0FCE, 0x0FD7, 0x0FD9, 0x0FEE, 0x0FF0,
    0x0FF2, 0x1005, 0x1006, 0x1007, 0x100D, 0x100E, 0x100F, 0x1010, 0x1388, 0x1389, 0x138A,
    0x2EE0, 0xF000, 0xF001, 0xF002, 0xF003, 0xF004, 0xF005, 0xF00D, 0xF011};

static_assert(IsAscending(kContainerTypes));

// Atoms that later versions mark with the container version all the same
// (the round-trip atoms of PowerPoint 2007, which hold zip packages).
bool IsRoundTripAtom(std::uint16_t type) {
  return type == 0x040E || type == 0x040F || (type >= 0x041D && type <= 0x0428) || type == 0x2B0B ||
         type == 0x2B0D;
}

// True when `body` is exactly a sequence of whole records.
bool HoldsRecords(std::span<const std::uint8_t> body) {
  std::size_t p = 0;
  while (body.size() - p >= kHeaderBytes) {
    const std::uint32_t length = Le32(body, p + 4);
    if (length > body.size() - p - kHeaderBytes) return false;
    p += kHeaderBytes + length;
  }
  return p == body.size();
}

// Only a record that is a container by its type is entered: a known
// container, or one marked as container whose body does consist of records.
bool IsContainer(std::uint32_t head, std::span<const std::uint8_t> body) {
  const auto type = static_cast<std::uint16_t>(head >> 16);
  if (std::binary_search(std::begin(kContainerTypes), std::end(kContainerTypes), type)) return true;
  return (head & 0xF) == kContainerVersion && !IsRoundTripAtom(type) && HoldsRecords(body);
}

struct Record {
  std::uint32_t head;
  std::uint16_t type;
  std::span<const std::uint8_t> body;
};

// The record at `p` when its header and body lie inside `stream`.
std::optional<Record> RecordAt(std::span<const std::uint8_t> stream, std::size_t p) {
  if (p > stream.size() || stream.size() - p < kHeaderBytes) return std::nullopt;
  const std::uint32_t head = Le32(stream, p);
  const std::uint32_t length = Le32(stream, p + 4);
  if (length > stream.size() - p - kHeaderBytes) return std::nullopt;
  return Record{head, static_cast<std::uint16_t>(head >> 16), stream.subspan(p + kHeaderBytes, length)};
}

// The stream offsets of the slides in the presentation's order: the current
// user edit (from the "Current User" stream, else the last one stored) leads
// through the persist directories of all saves to the document, whose slide
// list names the slides. Empty when any link is missing.
std::vector<std::size_t> SlideOrder(std::span<const std::uint8_t> stream,
                                    std::optional<std::span<const std::uint8_t>> currentUser) {
  std::optional<std::size_t> edit;
  if (currentUser && currentUser->size() >= 20) edit = Le32(*currentUser, 16);
  const auto isEdit = [&](std::size_t at) {
    const auto r = RecordAt(stream, at);
    return r && r->type == kUserEditAtom && r->body.size() >= 20;
  };
  if (!edit || !isEdit(*edit)) {
    edit.reset();
    std::size_t p = 0;
    while (const auto r = RecordAt(stream, p)) {
      if (r->type == kUserEditAtom && r->body.size() >= 20) edit = p;
      p += kHeaderBytes + r->body.size();
    }
    if (!edit) return {};
  }

  // Newer saves come first and win over older ones for the same persist id.
  std::unordered_map<std::uint32_t, std::uint32_t> persist;
  std::unordered_set<std::size_t> seenEdits;
  std::unordered_set<std::uint32_t> seenDirectories;
  const auto first = RecordAt(stream, *edit)->body;
  const std::uint32_t documentId = Le32(first, 16);
  for (std::size_t at = *edit; isEdit(at) && seenEdits.size() < kMaxEdits && seenEdits.insert(at).second;) {
    const auto body = RecordAt(stream, at)->body;
    const std::uint32_t directoryAt = Le32(body, 12);
    const auto directory = RecordAt(stream, directoryAt);
    // Each directory is read once, however many edits name it.
    if (directory && directory->type == kPersistDirectoryAtom && seenDirectories.insert(directoryAt).second) {
      const auto entries = directory->body;
      for (std::size_t p = 0; entries.size() - p >= 4;) {
        const std::uint32_t entry = Le32(entries, p);
        const std::uint32_t base = entry & 0xFFFFF;
        const std::size_t count = std::min<std::size_t>(entry >> 20, (entries.size() - p - 4) / 4);
        for (std::size_t k = 0; k < count; ++k) persist.emplace(base + k, Le32(entries, p + 4 + 4 * k));
        p += 4 + 4 * count;
      }
    }
    const std::uint32_t previous = Le32(body, 8);
    if (previous == 0) break;
    at = previous;
  }

  const auto offsetOf = [&](std::uint32_t id, std::uint16_t type) -> std::optional<std::size_t> {
    const auto found = persist.find(id);
    if (found == persist.end()) return std::nullopt;
    const auto r = RecordAt(stream, found->second);
    if (!r || r->type != type) return std::nullopt;
    return found->second;
  };
  const auto documentAt = offsetOf(documentId, kDocument);
  if (!documentAt) return {};
  std::vector<std::size_t> order;
  std::unordered_set<std::size_t> listed;
  const auto document = RecordAt(stream, *documentAt)->body;
  std::size_t p = 0;
  while (const auto list = RecordAt(document, p)) {
    p += kHeaderBytes + list->body.size();
    if (list->type != kSlideList || (list->head & 0xFFFF) >> 4 != 0) continue;  // instance 0: the slides
    std::size_t q = 0;
    while (const auto atom = RecordAt(list->body, q)) {
      q += kHeaderBytes + atom->body.size();
      if (atom->type != kSlidePersistAtom || atom->body.size() < 4) continue;
      const auto slideAt = offsetOf(Le32(atom->body, 0), kSlide);
      if (slideAt && listed.insert(*slideAt).second) order.push_back(*slideAt);
    }
  }
  return order;
}

// Appends one atom's units (UTF-16, or the low bytes of UTF-16 units) as
// UTF-8 followed by CR LF. Paragraph ends (CR) and breaks within a paragraph
// (VT) become CR LF, NULs are no text, a lone surrogate becomes U+FFFD.
// `text` is scratch space.
template <bool kWide>
void AppendAtom(std::span<const std::uint8_t> body, std::u16string& text, std::string& out) {
  const std::size_t count = kWide ? body.size() / 2 : body.size();
  const auto unit = [&](std::size_t i) -> char16_t { return kWide ? Le16(body, 2 * i) : body[i]; };
  text.resize(2 * count + 2);  // every unit at most doubles (CR -> CR LF)
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t u = unit(i);
    if (u == u'\r' || u == u'\v') {
      text[n++] = u'\r';
      text[n++] = u'\n';
    } else if (u != 0) {
      text[n++] = u;
    }
  }
  text[n++] = u'\r';
  text[n++] = u'\n';
  platform::unicode::AppendUtf16AsUtf8(out, std::u16string_view(text).substr(0, n));
}

// Walks the records of [begin, end) in storage order, entering containers,
// and calls atom(wide, body) for each text atom while it returns true. A
// record that claims more bytes than remain ends the walk. `slide(p)` is
// asked first for every slide container at p; when it returns true, the
// slide has been dealt with and is passed over.
template <typename Atom, typename Slide>
bool Walk(std::span<const std::uint8_t> stream, std::size_t begin, std::size_t end, Atom atom, Slide slide) {
  std::size_t p = begin;
  while (end - p >= kHeaderBytes) {
    const std::uint32_t head = Le32(stream, p);
    const std::uint32_t length = Le32(stream, p + 4);
    const std::size_t bodyAt = p + kHeaderBytes;
    if (length > end - bodyAt) return true;
    const auto type = static_cast<std::uint16_t>(head >> 16);
    const auto body = stream.subspan(bodyAt, length);
    if (type == kSlide && slide(p)) {
      p = bodyAt + length;
    } else if (IsContainer(head, body)) {
      p = bodyAt;  // children follow directly
    } else {
      if ((type == kTextCharsAtom || type == kTextBytesAtom) && !atom(type == kTextCharsAtom, body)) {
        return false;
      }
      p = bodyAt + length;
    }
  }
  return true;
}

// Every text atom of the stream in reading order: storage order, except that
// the slides of the slide list come in the presentation's order, all of them
// where the first of them is stored.
template <typename Atom>
void ForEachTextAtom(std::span<const std::uint8_t> stream, const std::vector<std::size_t>& slides, Atom atom) {
  const std::unordered_set<std::size_t> listed(slides.begin(), slides.end());
  bool slidesDone = false;
  bool going = true;
  const auto noSlides = [](std::size_t) { return false; };
  Walk(stream, 0, stream.size(), [&](bool wide, std::span<const std::uint8_t> body) { return going = atom(wide, body); },
       [&](std::size_t at) {
         if (!listed.contains(at)) return false;
         if (!slidesDone) {
           slidesDone = true;
           for (const std::size_t slide : slides) {
             const std::size_t end = slide + kHeaderBytes + Le32(stream, slide + 4);
             if (!going || !Walk(stream, slide, end, atom, noSlides)) {
               going = false;
               break;
             }
           }
         }
         return true;
       });
}

bool SameNameIgnoringCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char16_t x = (a[i] >= u'A' && a[i] <= u'Z') ? static_cast<char16_t>(a[i] + 32) : a[i];
    const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] + 32) : b[i];
    if (x != static_cast<unsigned char>(y)) return false;
  }
  return true;
}

// Only a well-formed compound file that has no presentation stream at all is
// an empty presentation; a broken one is a failure the user should see.
bool LacksPresentationStream(const InputFile& file) {
  const auto compound = platform::CompoundFile::Parse(file.Bytes());
  if (!compound) return false;
  const auto names = compound->RootStreamNames();
  return std::none_of(names.begin(), names.end(), [](const std::u16string& name) {
    return SameNameIgnoringCase(name, kStreamName);
  });
}

}  // namespace

std::string ExtractPptText(std::span<const std::uint8_t> stream,
                           std::optional<std::span<const std::uint8_t>> currentUser) {
  const std::vector<std::size_t> slides = SlideOrder(stream, currentUser);
  // Text atoms are a fraction of a stream that also holds the layout of every
  // shape; a text-heavy deck grows the buffer a time or two.
  std::string out;
  platform::ReserveLarge(out, std::min(stream.size() / 4, limits::kMaxTextBytes));
  std::u16string scratch;
  ForEachTextAtom(stream, slides, [&](bool wide, std::span<const std::uint8_t> body) {
    if (wide) {
      AppendAtom<true>(body, scratch, out);
    } else {
      AppendAtom<false>(body, scratch, out);
    }
    return out.size() < limits::kMaxTextBytes;
  });
  if (out.size() > limits::kMaxTextBytes) out.resize(limits::kMaxTextBytes);
  return out;
}

ExtractedText PowerPointReader::Read(const InputFile& file) {
  if (!platform::CompoundFile::HasSignature(file.Bytes())) return std::nullopt;
  CompoundStreamLoader loader;
  const auto stream = loader.StreamView(file, kStreamName);
  if (!stream) {
    if (LacksPresentationStream(file)) return std::string();
    return std::nullopt;
  }
  const auto currentUser = loader.ReadStream(file, kCurrentUserStream);
  return ExtractPptText(*stream, currentUser ? std::optional<std::span<const std::uint8_t>>(*currentUser)
                                             : std::nullopt);
}

}  // namespace scrivo
