/*
 * Reads the summary and document summary property sets of a compound file into a
 * SummaryProperties. ReadSummaryProperties fetches the start of each stream, and
 * ParsePropertySetStream finds sets by their FMTID. ParseSet makes two passes over a set's
 * property table, first finding the code page, then decoding each value through ReadValue and
 * storing the ids it knows. Every read goes through the bounds-checked helpers, so damage stops a
 * loop or drops one value.
 */
#include "platform/cfb/property_set.h"

#include <array>
#include <cstdio>

#include "platform/cp932/cp932.h"
#include "platform/unicode/single_byte_pages.h"
#include "platform/unicode/utf8.h"

namespace platform {
namespace {

// {F29F85E0-4FF9-1068-AB91-08002B27B3D9} and {D5CDD502-2E9C-101B-9397-08002B2CF9AE}
// as stored (the first three fields little-endian).
constexpr std::array<std::uint8_t, 16> kSummaryId = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                     0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
constexpr std::array<std::uint8_t, 16> kDocumentSummaryId = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                             0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

// Property type tags: 16- and 32-bit signed integers, 8-bit string, UTF-16 string and FILETIME.
constexpr std::uint16_t kI2 = 2, kI4 = 3, kLpstr = 0x1E, kLpwstr = 0x1F, kFiletime = 0x40;
// A set holds a few dozen properties; more is damage, not a reason to loop.
constexpr std::uint32_t kMostProperties = 4096;
// What is read of a summary stream: its properties come before the thumbnail
// that writers store last.
constexpr std::size_t kMostSummaryBytes = 64 * 1024;
// A longer declared string length is taken as damage, and the value is dropped.
constexpr std::uint32_t kLongestString = 1u << 20;

// False as well when fewer than 16 bytes remain at at.
bool SameId(ByteSpan stream, std::size_t at, const std::array<std::uint8_t, 16>& id) {
  const auto bytes = Slice(stream, at, id.size());
  if (!bytes) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    if ((*bytes)[i] != id[i]) return false;
  }
  return true;
}

// 8-bit text in the set's code page.
std::string DecodeNarrow(ByteSpan bytes, int codePage) {
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (codePage == 65001) return unicode::RepairUtf8(std::move(text));
  if (codePage == 932) return cp932::ToUtf8(text);
  // A code page of 0 or below, or one without a single-byte table, reads as 1252.
  const char16_t* high = unicode::SingleByteHighHalf(codePage > 0 ? codePage : 1252);
  if (!high) high = unicode::SingleByteHighHalf(1252);
  std::string out;
  unicode::AppendSingleByte(bytes, high, out);
  return out;
}

// Stored strings count their terminating NUL, and some are padded with more.
std::string TrimNuls(std::string text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

struct Value {
  std::uint16_t type = 0;
  std::string text;
  std::int64_t number = 0;
  std::uint64_t fileTime = 0;
};

// at is relative to the set's start. The 2-byte type tag is followed by 2 bytes of padding, so the
// value starts 4 bytes on. nullopt means the value runs past the set.
std::optional<Value> ReadValue(ByteSpan set, std::size_t at, int codePage) {
  const auto type = U16le(set, at);
  if (!type) return std::nullopt;
  Value value;
  value.type = *type;
  const std::size_t data = at + 4;
  switch (*type) {
    case kI2: {
      const auto v = U16le(set, data);
      if (!v) return std::nullopt;
      // Sign-extended from 16 bits, so 0xFFFF reads as -1.
      value.number = static_cast<std::int16_t>(*v);
      return value;
    }
    case kI4: {
      const auto v = U32le(set, data);
      if (!v) return std::nullopt;
      value.number = static_cast<std::int32_t>(*v);
      return value;
    }
    case kFiletime: {
      const auto v = U64le(set, data);
      if (!v) return std::nullopt;
      value.fileTime = *v;
      return value;
    }
    case kLpstr: {
      const auto size = U32le(set, data);
      if (!size || *size > kLongestString) return std::nullopt;
      const auto bytes = Slice(set, data + 4, *size);
      if (!bytes) return std::nullopt;
      // Code page 1200 stores UTF-16 even in an 8-bit string property.
      if (codePage == 1200) {
        std::u16string units;
        // An odd trailing byte is dropped.
        for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
          units.push_back(static_cast<char16_t>((*bytes)[i] | (*bytes)[i + 1] << 8));
        }
        std::string out;
        unicode::AppendUtf16AsUtf8(out, units);
        value.text = TrimNuls(std::move(out));
      } else {
        value.text = TrimNuls(DecodeNarrow(*bytes, codePage));
      }
      return value;
    }
    case kLpwstr: {
      const auto count = U32le(set, data);
      if (!count || *count > kLongestString) return std::nullopt;
      // The count is in UTF-16 units, so it covers twice as many bytes.
      const auto bytes = Slice(set, data + 4, std::size_t{*count} * 2);
      if (!bytes) return std::nullopt;
      std::u16string units;
      for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
        units.push_back(static_cast<char16_t>((*bytes)[i] | (*bytes)[i + 1] << 8));
      }
      std::string out;
      unicode::AppendUtf16AsUtf8(out, units);
      value.text = TrimNuls(std::move(out));
      return value;
    }
    default:
      return value;  // a type not read here: known, but without a value
  }
}

void ParseSet(ByteSpan stream, std::size_t offset, bool summary, SummaryProperties& out) {
  const auto size = U32le(stream, offset);
  const auto count = U32le(stream, offset + 4);
  if (!size || !count || *size < 8) return;
  // Clipped to the stream, so a size past its end still lets the properties that fit be read.
  const auto set = Slice(stream, offset, std::min<std::size_t>(*size, stream.size() - offset));
  if (!set) return;
  const std::uint32_t properties = std::min(*count, kMostProperties);
  // The code page (property 1) decides how the 8-bit strings read.
  int codePage = 1252;
  // The code page may sit anywhere in the table, so it is found before any string is decoded. Its
  // own value is an I2, which needs no code page.
  for (std::uint32_t i = 0; i < properties; ++i) {
    // Entry i is an id and an offset, after the set's 8-byte header of size and count.
    const auto id = U32le(*set, 8 + std::size_t{i} * 8);
    const auto at = U32le(*set, 12 + std::size_t{i} * 8);
    if (!id || !at) break;
    if (*id == 1) {
      if (const auto value = ReadValue(*set, *at, 0); value && value->type == kI2) {
        // Read back unsigned: a stored 0xFDE9, sign-extended by ReadValue to -535, becomes 65001
        // and selects UTF-8.
        codePage = static_cast<int>(static_cast<std::uint16_t>(value->number));
      }
    }
  }
  for (std::uint32_t i = 0; i < properties; ++i) {
    const auto id = U32le(*set, 8 + std::size_t{i} * 8);
    const auto at = U32le(*set, 12 + std::size_t{i} * 8);
    if (!id || !at) break;
    const auto value = ReadValue(*set, *at, codePage);
    // A value running past the set is skipped; later properties are still read.
    if (!value) continue;
    auto text = [&](std::string& field) {
      // Only strings are taken, and only into an empty field, so the first of duplicate ids wins.
      if ((value->type == kLpstr || value->type == kLpwstr) && field.empty()) field = value->text;
    };
    auto number = [&](std::optional<std::int64_t>& field) {
      // Negative counts are dropped; a later duplicate id overwrites an earlier one.
      if ((value->type == kI4 || value->type == kI2) && value->number >= 0) field = value->number;
    };
    // Ids mean different things per set: the summary set maps 2 through 18, while in the document
    // summary set only 7 is read.
    if (summary) {
      switch (*id) {
        case 2: text(out.title); break;
        case 3: text(out.subject); break;
        case 4: text(out.author); break;
        case 5: text(out.keywords); break;
        case 8: text(out.lastAuthor); break;
        case 12: if (value->type == kFiletime) out.created = FileTimeToIso8601(value->fileTime); break;
        case 13: if (value->type == kFiletime) out.modified = FileTimeToIso8601(value->fileTime); break;
        case 14: number(out.pages); break;
        case 15: number(out.words); break;
        case 18: text(out.application); break;
        default: break;
      }
    } else if (*id == 7) {
      number(out.slides);
    }
  }
}

}  // namespace

std::string FileTimeToIso8601(std::uint64_t fileTime) {
  if (fileTime == 0) return {};
  const std::uint64_t seconds = fileTime / 10'000'000;
  // Days from 1601-01-01 to 1970-01-01.
  constexpr std::int64_t kEpochDays = 134774;
  // For example, 1970-01-01T00:00:00Z is 134774·86400 seconds after 1601, so days is 0.
  const std::int64_t days = static_cast<std::int64_t>(seconds / 86400) - kEpochDays;
  const auto secondOfDay = static_cast<int>(seconds % 86400);
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so 10 and 11 are January and February, which fall in the
  // following year.
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
  if (year < 1601 || year > 9999) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(year), month, day,
                secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
  return text;
}

void ParsePropertySetStream(ByteSpan stream, SummaryProperties& out) {
  const auto order = U16le(stream, 0);
  const auto sets = U32le(stream, 24);
  // A stream must start with 0xFFFE; the number of sets is at offset 24.
  if (!order || *order != 0xFFFE || !sets) return;
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(*sets, 2); ++i) {
    // From offset 28, each set takes 20 bytes: a 16-byte FMTID and a 4-byte offset from the
    // stream's start. At most two sets are looked at.
    const std::size_t entry = 28 + std::size_t{i} * 20;
    const auto offset = U32le(stream, entry + 16);
    // A set list cut short ends the parse, but sets already parsed stay in out.
    if (!offset) return;
    if (SameId(stream, entry, kSummaryId)) ParseSet(stream, *offset, true, out);
    if (SameId(stream, entry, kDocumentSummaryId)) ParseSet(stream, *offset, false, out);
  }
}

SummaryProperties ReadSummaryProperties(const CompoundFile& file) {
  SummaryProperties out;
  // A missing or unreadable stream is skipped; the other is still parsed into the same out.
  for (const std::u16string_view name : {std::u16string_view(u"\u0005SummaryInformation"),
                                         std::u16string_view(u"\u0005DocumentSummaryInformation")}) {
    // Only its start: the summary set may end in a thumbnail of hundreds of
    // kilobytes, which a copy would fault in for nothing.
    if (const auto stream = file.ReadStream(name, nullptr, kMostSummaryBytes)) ParsePropertySetStream(*stream, out);
  }
  return out;
}

}  // namespace platform
