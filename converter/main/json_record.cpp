/*
 * Builds the JSON Lines record of a prepared document. AppendJsonString escapes one string into a
 * buffer, and Base64 encodes raw bytes. WriteJsonRecord puts every field before the text into one
 * string, streams the text through WriteJsonString in pieces, then appends the numbers and calls
 * itself for each member, so a container's line comes before its members' lines. JsonRecord
 * gathers the same output into a string, and MetadataJson builds the object placed under
 * "metadata".
 */
#include "converter/main/json_record.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "platform/unicode/utf8.h"

namespace scrivo {
namespace {

// Works byte by byte, so the bytes of multibyte UTF-8 sequences pass through unchanged; only the
// quote, the backslash and bytes below 0x20 are rewritten.
void AppendEscaped(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  // Valid text is escaped in place; invalid text is escaped only after RepairUtf8 has rewritten a
  // copy of it.
  if (platform::unicode::IsValidUtf8(text)) {
    AppendEscaped(out, text);
  } else {
    AppendEscaped(out, platform::unicode::RepairUtf8(std::string(text)));
  }
  out += '"';
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every 3 input bytes, or a final 1 or 2, become 4 digits; for example, 5 bytes reserve
  // (5+2)/3*4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Packs three bytes into 24 bits, read out as four 6-bit digits from the top (shifts 18, 12,
    // 6, 0).
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(v >> shift) & 63];
  }
  // One or two leftover bytes are padded with zero bits, and the output is padded with '='; for
  // example, the single byte 0x4D gives v = 0x4D0000, digits 19 and 16, and so "TQ==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

namespace {

// The text as a JSON string, escaped a piece at a time: a text of control
// characters takes six times its size escaped, and that never has to be held
// at once.
void WriteJsonString(std::ostream& out, std::string_view text) {
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  if (!platform::unicode::IsValidUtf8(text)) {
    // Texts reach here repaired already; a stray one is repaired whole.
    std::string escaped;
    AppendJsonString(escaped, text);
    out.write(escaped.data(), static_cast<std::streamsize>(escaped.size()));
    return;
  }
  std::string escaped;
  escaped.reserve(std::min(text.size(), kPiece) * 6 + 2);
  escaped += '"';
  // Stops between pieces once the stream has failed. A piece boundary may split a UTF-8 sequence,
  // which does no harm because escaping is per byte.
  for (std::size_t at = 0; at < text.size() && out; at += kPiece) {
    AppendEscaped(escaped, text.substr(at, kPiece));
    out.write(escaped.data(), static_cast<std::streamsize>(escaped.size()));
    escaped.clear();
  }
  escaped += '"';
  out.write(escaped.data(), static_cast<std::streamsize>(escaped.size()));
}

}  // namespace

void WriteJsonRecord(std::ostream& out, const std::string& path, const PreparedText& prepared) {
  std::string head = "{\"path\":";
  AppendJsonString(head, path);
  // "path" always holds the repaired text; for an invalid path, its exact bytes are also kept in
  // "path_b64".
  if (!platform::unicode::IsValidUtf8(path)) {
    head += ",\"path_b64\":\"" + Base64(path) + '"';
  }
  // Depth 0 marks a document named directly; only members carry "container" and "depth".
  if (prepared.depth > 0) {
    head += ",\"container\":";
    AppendJsonString(head, prepared.container);
    head += ",\"depth\":" + std::to_string(prepared.depth);
  }
  head += ",\"format\":";
  AppendJsonString(head, prepared.format.empty() ? std::string_view("unknown") : std::string_view(prepared.format));
  // "ok" and "error" agree: true with null, or false with the error text, or "not converted" when
  // that text is empty.
  head += prepared.converted ? ",\"ok\":true,\"error\":" : ",\"ok\":false,\"error\":";
  if (prepared.converted) {
    head += "null";
  } else {
    AppendJsonString(head, prepared.error.empty() ? std::string_view("not converted") : std::string_view(prepared.error));
  }
  head += prepared.partial ? ",\"partial\":true" : ",\"partial\":false";
  head += ",\"warnings\":[";
  for (std::size_t i = 0; i < prepared.warnings.size(); ++i) {
    if (i > 0) head += ',';
    AppendJsonString(head, prepared.warnings[i]);
  }
  head += "],\"metadata\":";
  // metadataJson goes in as it stands, without escaping, so it must already be a JSON object; an
  // empty one becomes {}.
  head += prepared.metadataJson.empty() ? std::string_view("{}") : std::string_view(prepared.metadataJson);
  head += ",\"text\":";
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  // Only a converted document's text is written; a failed one gets "".
  WriteJsonString(out, prepared.converted ? std::string_view(prepared.bytes) : std::string_view());
  char numbers[96];
  // The numbers close the object and its line; each member follows as a line of its own.
  const int n = std::snprintf(numbers, sizeof numbers, ",\"bytes\":%llu,\"seconds\":%.6f}\n",
                              static_cast<unsigned long long>(prepared.inputBytes), prepared.seconds);
  out.write(numbers, n);
  // Then one record for each document inside it.
  for (const PreparedText& member : prepared.members) WriteJsonRecord(out, member.path, member);
}

std::string JsonRecord(const std::string& path, const PreparedText& prepared) {
  std::ostringstream out;
  WriteJsonRecord(out, path, prepared);
  return std::move(out).str();
}

// A field is written only when it is set: empty strings and absent counts are skipped. The key
// lambda adds a comma before every key but the first, since out is longer than "{" once a field is
// in.
std::string MetadataJson(const DocumentMetadata& metadata) {
  std::string out = "{";
  auto key = [&out](std::string_view name) {
    if (out.size() > 1) out += ',';
    AppendJsonString(out, name);
    out += ':';
  };
  auto text = [&](std::string_view name, const std::string& value) {
    if (value.empty()) return;
    key(name);
    AppendJsonString(out, value);
  };
  auto count = [&](std::string_view name, const std::optional<std::int64_t>& value) {
    if (!value) return;
    key(name);
    out += std::to_string(*value);
  };
  text("title", metadata.title);
  text("author", metadata.author);
  text("subject", metadata.subject);
  text("keywords", metadata.keywords);
  text("created", metadata.created);
  text("modified", metadata.modified);
  text("last_saved_by", metadata.lastSavedBy);
  text("application", metadata.application);
  text("language", metadata.language);
  count("pages", metadata.pages);
  count("sheets", metadata.sheets);
  count("slides", metadata.slides);
  count("words", metadata.words);
  // The extra fields follow the fixed ones, under their own names, and are skipped when empty,
  // just like the fixed ones.
  for (const auto& [name, value] : metadata.extra) text(name, value);
  out += '}';
  return out;
}

}  // namespace scrivo
