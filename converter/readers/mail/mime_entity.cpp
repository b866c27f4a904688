/*
 * Parses MIME text for the mail readers. ParseEntity splits a header block from its body, and
 * ParseStructuredField reads a Content-Type-like value with parameters, joining RFC 2231
 * continuations and charsets. SplitMultipart cuts a multipart body at its boundary lines into
 * views that live only as long as the body they came from. IsoDate turns an RFC 5322 date into ISO
 * 8601 text. Field, value and parameter names come out lowercased, so lookups must use lowercase
 * names.
 */
#include "converter/readers/mail/mime_entity.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "converter/core/paths.h"
#include "converter/readers/mail/mime_text.h"

namespace scrivo::mail {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// The line at `at` without its break, and where the next one starts.
std::string_view LineAt(std::string_view text, std::size_t at, std::size_t& next) {
  // Handles both LF and CRLF; a last line with no break sets next to the end of the text.
  const std::size_t lf = text.find('\n', at);
  const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
  next = lf == std::string_view::npos ? text.size() : lf + 1;
  std::string_view line = text.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A field name is one or more printable ASCII characters other than space and colon; bytes of 0x80
// and above fail either way the char type is signed.
bool IsFieldName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (c <= ' ' || c > '~' || c == ':') return false;
  }
  return true;
}

std::string PercentDecoded(std::string_view text) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is kept as it stands; "%C3%A9" gives the two bytes
    // 0xC3 0xA9.
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Names must be lowercase and the first match wins; an absent field and an empty one both give an
// empty view, which Has tells apart.
std::string_view MimeEntity::Field(std::string_view name) const {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return {};
}

bool MimeEntity::Has(std::string_view name) const {
  for (const auto& field : fields) {
    if (field.first == name) return true;
  }
  return false;
}

MimeEntity ParseEntity(std::string_view bytes) {
  MimeEntity entity;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t next = 0;
    const std::string_view line = LineAt(bytes, at, next);
    // The first empty line ends the header, and the body starts after it.
    if (line.empty()) {
      at = next;
      break;
    }
    // A folded line before any field is read as an ordinary line.
    if (IsBlank(line.front()) && !entity.fields.empty()) {
      // A folded line continues the field before it.
      entity.fields.back().second += ' ';
      entity.fields.back().second += Trim(line);
      at = next;
      continue;
    }
    const std::size_t colon = line.find(':');
    const std::string_view name = colon == std::string_view::npos ? std::string_view() : Trim(line.substr(0, colon));
    // A line that is not a field is skipped once fields have been read; before any field it starts
    // the body, so a part that begins "Hello" has no fields and all of its text as body.
    if (!IsFieldName(name)) {
      // Not a header at all: what is left is body (a fragment without headers).
      if (entity.fields.empty()) break;
      at = next;
      continue;
    }
    entity.fields.emplace_back(ToLowerAscii(name), std::string(Trim(line.substr(colon + 1))));
    at = next;
  }
  entity.body = bytes.substr(std::min(at, bytes.size()));
  return entity;
}

std::string_view StructuredField::Parameter(std::string_view name) const {
  for (const auto& [key, value] : parameters) {
    if (key == name) return value;
  }
  return {};
}

StructuredField ParseStructuredField(std::string_view text) {
  StructuredField field;
  std::size_t i = 0;
  // Reads up to any stop character, leaves i on it and trims the token.
  auto readToken = [&](std::string_view stops) {
    const std::size_t start = i;
    while (i < text.size() && stops.find(text[i]) == std::string_view::npos) ++i;
    return Trim(text.substr(start, i - start));
  };
  // Only the value is lowercased here: "Text/HTML; charset=UTF-8" gives "text/html" with charset
  // "UTF-8".
  field.value = ToLowerAscii(readToken(";"));
  // Continuations ("name*0*", "name*1") are gathered per name, in order.
  struct Pieces {
    std::string name;
    bool extended = false;
    std::vector<std::pair<int, std::string>> parts;
  };
  std::vector<Pieces> gathered;
  while (i < text.size()) {
    // Skips the ';'; a parameter with no '=' is dropped by the continue below.
    ++i;  // ';'
    std::string name = ToLowerAscii(readToken("=;"));
    if (i >= text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::string value;
    if (i < text.size() && text[i] == '"') {
      // A backslash takes the next character literally; text after the closing quote up to the
      // next ';' is ignored.
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      if (i < text.size()) ++i;
      while (i < text.size() && text[i] != ';') ++i;
    } else {
      value = std::string(readToken(";"));
    }
    bool extended = false;
    int index = -1;
    // A trailing '*' marks a percent-encoded value, and "*n" gives the section number:
    // "filename*0*" is extended section 0 of "filename", and plain "filename" gets index -1.
    if (!name.empty() && name.back() == '*') {
      extended = true;
      name.pop_back();
    }
    if (const std::size_t star = name.find('*'); star != std::string::npos) {
      index = 0;
      // Digits stop being added once the index reaches 1000.
      for (std::size_t k = star + 1; k < name.size() && index < 1000; ++k) {
        if (name[k] < '0' || name[k] > '9') break;
        index = index * 10 + (name[k] - '0');
      }
      name.resize(star);
    }
    Pieces* pieces = nullptr;
    for (Pieces& p : gathered) {
      if (p.name == name) pieces = &p;
    }
    if (!pieces) {
      gathered.push_back({name, false, {}});
      pieces = &gathered.back();
    }
    // Only an unnumbered piece or section 0 decides whether the joined bytes go through ToUtf8 or
    // DecodeHeaderText.
    if (index <= 0) pieces->extended = pieces->extended || extended;
    // A leading 0x01 byte marks extended pieces so the joining loop knows which ones to
    // percent-decode.
    pieces->parts.emplace_back(index, extended ? "\x01" + value : value);
  }
  for (Pieces& p : gathered) {
    // The sort is stable, so pieces with the same index keep their order, and the unnumbered -1
    // sorts first.
    std::stable_sort(p.parts.begin(), p.parts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string charset;
    std::string bytes;
    bool first = true;
    for (auto& [index, piece] : p.parts) {
      const bool extended = !piece.empty() && piece[0] == '\x01';
      std::string_view v = extended ? std::string_view(piece).substr(1) : std::string_view(piece);
      // A charset is taken only from the first piece after sorting, and only when it holds both
      // quotes; the language is discarded.
      if (extended && first) {
        // charset'language'text
        const std::size_t q1 = v.find('\'');
        const std::size_t q2 = q1 == std::string_view::npos ? q1 : v.find('\'', q1 + 1);
        if (q2 != std::string_view::npos) {
          charset = std::string(v.substr(0, q1));
          v = v.substr(q2 + 1);
        }
      }
      bytes += extended ? PercentDecoded(v) : std::string(v);
      first = false;
    }
    // filename*=UTF-8''caf%C3%A9.txt gives the bytes "café.txt" in UTF-8, converted with charset
    // "UTF-8".
    field.parameters.emplace_back(p.name, p.extended ? ToUtf8(bytes, charset) : DecodeHeaderText(bytes));
  }
  return field;
}

// Keeps only the parts between boundary lines, dropping the preamble and the epilogue; an empty
// boundary gives none. A boundary line may carry trailing blanks, but other text after the
// delimiter makes it an ordinary line.
std::vector<std::string_view> SplitMultipart(std::string_view body, std::string_view boundary, std::size_t maxParts) {
  std::vector<std::string_view> parts;
  if (boundary.empty()) return parts;
  const std::string delimiter = "--" + std::string(boundary);
  std::size_t at = 0;
  std::optional<std::size_t> partStart;
  while (at < body.size()) {
    std::size_t next = 0;
    const std::string_view line = LineAt(body, at, next);
    if (line.starts_with(delimiter)) {
      const std::string_view rest = Trim(line.substr(delimiter.size()));
      const bool closing = rest.starts_with("--");
      if (rest.empty() || closing) {
        if (partStart) {
          // The line break before a boundary belongs to the boundary.
          std::size_t end = at;
          // "a\r\n--b" gives the part "a".
          if (end > *partStart && body[end - 1] == '\n') --end;
          if (end > *partStart && body[end - 1] == '\r') --end;
          parts.push_back(body.substr(*partStart, end - *partStart));
          if (parts.size() >= maxParts) return parts;
        }
        if (closing) return parts;
        partStart = next;
      }
    }
    at = next;
  }
  // A last part with no closing line runs to the end of the body.
  if (partStart && *partStart < body.size()) parts.push_back(body.substr(*partStart));  // no closing line
  return parts;
}

std::optional<std::string> IsoDate(std::string_view date) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  struct Zone {
    std::string_view name;
    int minutes;
  };
  static constexpr Zone kZones[] = {{"ut", 0},        {"gmt", 0},       {"z", 0},         {"utc", 0},
                                    {"est", -5 * 60}, {"edt", -4 * 60}, {"cst", -6 * 60}, {"cdt", -5 * 60},
                                    {"mst", -7 * 60}, {"mdt", -6 * 60}, {"pst", -8 * 60}, {"pdt", -7 * 60},
                                    {"jst", 9 * 60}};
  std::string text = ToLowerAscii(date);
  // Drops a weekday before the comma.
  if (const std::size_t comma = text.find(','); comma != std::string::npos) text.erase(0, comma + 1);
  if (const std::size_t paren = text.find('('); paren != std::string::npos) text.resize(paren);  // a comment
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char month[8] = {}, zone[8] = {};
  // n counts the fields read, and 7 means a zone was read. "1 jan 2020 10:20 +0000" stops at the
  // missing seconds with n = 5, so the form without seconds is tried next.
  int n = std::sscanf(text.c_str(), " %d %3s %d %d:%d:%d %7s", &day, month, &year, &hour, &minute, &second, zone);
  if (n < 6) {
    second = 0;
    n = std::sscanf(text.c_str(), " %d %3s %d %d:%d %7s", &day, month, &year, &hour, &minute, zone);
    if (n < 5) return std::nullopt;
    // Without seconds the zone is the sixth field, so n becomes 7 for the zone to be used below.
    if (n == 6) n = 7;
  }
  int monthIndex = -1;
  for (std::size_t m = 0; m < kMonths.size(); ++m) {
    if (kMonths[m] == month) monthIndex = static_cast<int>(m) + 1;
  }
  // 49 becomes 2049 and 50 becomes 1950.
  if (year < 100) year += year < 50 ? 2000 : 1900;  // two-digit years, as RFC 5322 reads them
  // Allows second 60 for a leap second.
  if (monthIndex < 0 || day < 1 || day > 31 || year > 9999 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d", year, monthIndex, day, hour, minute, second);
  std::string iso = out;
  const std::string_view z = n == 7 ? std::string_view(zone) : std::string_view();
  std::optional<int> offset;
  // "+0900" gives 540 minutes and the suffix "+09:00", "+0000" gives "Z", and "-0000" adds no
  // suffix.
  if (z.size() == 5 && (z[0] == '+' || z[0] == '-')) {
    int value = 0;
    bool digits = true;
    for (std::size_t k = 1; k < 5; ++k) {
      if (z[k] < '0' || z[k] > '9') digits = false;
    }
    if (digits) {
      value = ((z[1] - '0') * 10 + (z[2] - '0')) * 60 + (z[3] - '0') * 10 + (z[4] - '0');
      offset = z[0] == '-' ? -value : value;
      if (z == "-0000") offset.reset();  // "no zone information"
    }
  } else {
    // Named zones match lowercase; an unknown zone adds no suffix. "Tue, 1 Jul 2003 10:52:37
    // +0200" becomes "2003-07-01T10:52:37+02:00".
    for (const Zone& known : kZones) {
      if (known.name == z) offset = known.minutes;
    }
  }
  if (offset) {
    if (*offset == 0) {
      iso += 'Z';
    } else {
      const int magnitude = *offset < 0 ? -*offset : *offset;
      std::snprintf(out, sizeof out, "%c%02d:%02d", *offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
      iso += out;
    }
  }
  return iso;
}

}  // namespace scrivo::mail
