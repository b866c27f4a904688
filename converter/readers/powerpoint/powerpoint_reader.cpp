#include "converter/readers/powerpoint/powerpoint_reader.h"

#include <algorithm>
#include <string_view>

#include "converter/core/compound_stream_loader.h"
#include "converter/core/limits.h"
#include "platform/cfb/compound_file.h"
#include "platform/cp932/cp932.h"
#include "platform/memory/large_buffer.h"

namespace scrivo {
namespace {

constexpr std::string_view kStreamName = "PowerPoint Document";
constexpr std::uint16_t kTextCharsAtom = 0x0FA0;  // UTF-16 little-endian
constexpr std::uint16_t kTextBytesAtom = 0x0FA8;  // low bytes of UTF-16 units
constexpr std::uint32_t kContainerVersion = 0xF;
constexpr std::size_t kHeaderBytes = 8;

// Little-endian integers at offsets the caller has checked to lie inside `b`.
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return Le16(b, at) | static_cast<std::uint32_t>(Le16(b, at + 2)) << 16;
}

// Appends one atom's units (UTF-16, or the low bytes of UTF-16 units) as
// Shift_JIS followed by CR LF. Paragraph ends (CR) and breaks within a
// paragraph (VT) become CR LF, a surrogate pair (one character without a
// CP932 form) becomes one '?', NULs are no text. `text` is scratch space.
template <bool kWide>
void AppendAtom(std::span<const std::uint8_t> body, std::u16string& text, std::string& out) {
  const std::size_t count = kWide ? body.size() / 2 : body.size();
  const auto unit = [&](std::size_t i) -> char16_t { return kWide ? Le16(body, 2 * i) : body[i]; };
  text.resize(2 * count + 2);  // every unit at most doubles (CR -> CR LF)
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t u = unit(i);
    if (u >= 0x20 && (u < 0xD800 || u > 0xDBFF)) {  // the usual unit: itself
      text[n++] = u;
    } else if (u == u'\r' || u == u'\v') {
      text[n++] = u'\r';
      text[n++] = u'\n';
    } else if (u == 0) {
      continue;
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 &&
               unit(i + 1) <= 0xDFFF) {
      text[n++] = u'?';
      ++i;
    } else {
      text[n++] = u;
    }
  }
  text[n++] = u'\r';
  text[n++] = u'\n';
  platform::cp932::AppendFromUtf16(out, std::u16string_view(text).substr(0, n));
}

// Calls visit(wide, body) for each text atom in storage order while it
// returns true. A record that claims more bytes than remain ends the walk.
template <typename Visit>
void ForEachTextAtom(std::span<const std::uint8_t> stream, Visit visit) {
  std::size_t p = 0;
  while (stream.size() - p >= kHeaderBytes) {
    const std::uint32_t head = Le32(stream, p);
    const std::uint32_t length = Le32(stream, p + 4);
    const std::size_t bodyAt = p + kHeaderBytes;
    if (length > stream.size() - bodyAt) return;
    if ((head & 0xF) == kContainerVersion) {
      p = bodyAt;  // children follow directly
      continue;
    }
    const auto type = static_cast<std::uint16_t>(head >> 16);
    if (type == kTextCharsAtom || type == kTextBytesAtom) {
      if (!visit(type == kTextCharsAtom, stream.subspan(bodyAt, length))) return;
    }
    p = bodyAt + length;
  }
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

std::string ExtractPptText(std::span<const std::uint8_t> stream) {
  // Room for the whole text at once: each unit gives at most two bytes, each
  // atom its CR LF.
  std::size_t most = 0;
  ForEachTextAtom(stream, [&most](bool wide, std::span<const std::uint8_t> body) {
    most += 2 * (wide ? body.size() / 2 : body.size()) + 2;
    return most < limits::kMaxTextBytes;
  });
  std::string out;
  platform::ReserveLarge(out, std::min(most, limits::kMaxTextBytes));
  std::u16string scratch;
  ForEachTextAtom(stream, [&](bool wide, std::span<const std::uint8_t> body) {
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
  return ExtractPptText(*stream);
}

}  // namespace scrivo
