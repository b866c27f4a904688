#include "converter/main/json_record.h"

#include <cstdio>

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

std::string JsonRecord(const std::string& path, const PreparedText& prepared) {
  std::string out;
  out.reserve(prepared.bytes.size() + path.size() + 128);
  out += "{\"path\":";
  AppendJsonString(out, path);
  if (!platform::unicode::IsValidUtf8(path)) {
    out += ",\"path_b64\":\"" + Base64(path) + '"';
  }
  out += ",\"format\":";
  AppendJsonString(out, prepared.format.empty() ? std::string_view("unknown") : std::string_view(prepared.format));
  out += prepared.converted ? ",\"ok\":true,\"error\":null,\"text\":" : ",\"ok\":false,\"error\":";
  if (prepared.converted) {
    AppendJsonString(out, prepared.bytes);
  } else {
    AppendJsonString(out, prepared.error.empty() ? std::string_view("not converted") : std::string_view(prepared.error));
    out += ",\"text\":\"\"";
  }
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, ",\"bytes\":%llu,\"seconds\":%.6f}\n",
                static_cast<unsigned long long>(prepared.inputBytes), prepared.seconds);
  out += numbers;
  return out;
}

}  // namespace scrivo
