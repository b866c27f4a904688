#include "converter/main/json_record.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "platform/unicode/utf8.h"

namespace scrivo {
namespace {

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
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(v >> shift) & 63];
  }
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
  if (!platform::unicode::IsValidUtf8(path)) {
    head += ",\"path_b64\":\"" + Base64(path) + '"';
  }
  head += ",\"format\":";
  AppendJsonString(head, prepared.format.empty() ? std::string_view("unknown") : std::string_view(prepared.format));
  head += prepared.converted ? ",\"ok\":true,\"error\":null,\"text\":" : ",\"ok\":false,\"error\":";
  if (!prepared.converted) {
    AppendJsonString(head, prepared.error.empty() ? std::string_view("not converted") : std::string_view(prepared.error));
    head += ",\"text\":\"\"";
  }
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  if (prepared.converted) WriteJsonString(out, prepared.bytes);
  char numbers[96];
  const int n = std::snprintf(numbers, sizeof numbers, ",\"bytes\":%llu,\"seconds\":%.6f}\n",
                              static_cast<unsigned long long>(prepared.inputBytes), prepared.seconds);
  out.write(numbers, n);
}

std::string JsonRecord(const std::string& path, const PreparedText& prepared) {
  std::ostringstream out;
  WriteJsonRecord(out, path, prepared);
  return std::move(out).str();
}

}  // namespace scrivo
