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
  out.reserve(TextBytes(prepared) + path.size() + 128);
  out += "{\"path\":";
  AppendJsonString(out, path);
  if (!platform::unicode::IsValidUtf8(path)) {
    out += ",\"path_b64\":\"" + Base64(path) + '"';
  }
  if (prepared.depth > 0) {
    out += ",\"container\":";
    AppendJsonString(out, prepared.container);
    out += ",\"depth\":" + std::to_string(prepared.depth);
  }
  out += ",\"format\":";
  AppendJsonString(out, prepared.format.empty() ? std::string_view("unknown") : std::string_view(prepared.format));
  out += prepared.converted ? ",\"ok\":true,\"error\":" : ",\"ok\":false,\"error\":";
  if (prepared.converted) {
    out += "null";
  } else {
    AppendJsonString(out, prepared.error.empty() ? std::string_view("not converted") : std::string_view(prepared.error));
  }
  out += prepared.partial ? ",\"partial\":true" : ",\"partial\":false";
  out += ",\"warnings\":[";
  for (std::size_t i = 0; i < prepared.warnings.size(); ++i) {
    if (i > 0) out += ',';
    AppendJsonString(out, prepared.warnings[i]);
  }
  out += "],\"metadata\":";
  out += prepared.metadataJson.empty() ? std::string_view("{}") : std::string_view(prepared.metadataJson);
  out += ",\"text\":";
  AppendJsonString(out, prepared.converted ? std::string_view(prepared.bytes) : std::string_view());
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, ",\"bytes\":%llu,\"seconds\":%.6f}\n",
                static_cast<unsigned long long>(prepared.inputBytes), prepared.seconds);
  out += numbers;
  // Then one record for each document inside it.
  for (const PreparedText& member : prepared.members) out += JsonRecord(member.path, member);
  return out;
}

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
  for (const auto& [name, value] : metadata.extra) text(name, value);
  out += '}';
  return out;
}

}  // namespace scrivo
