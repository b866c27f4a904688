// One MIME entity (a whole message or one part of it): its header fields,
// unfolded, and its body, both viewed in the message's bytes; the structured
// fields it is read by (Content-Type with its parameters, RFC 2231 ones
// included, Content-Disposition, Date).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scrivo::mail {

struct MimeEntity {
  std::vector<std::pair<std::string, std::string>> fields;  // names lower case, values unfolded
  std::string_view body;

  // The first field of that (lower-case) name, or empty.
  std::string_view Field(std::string_view name) const;
  bool Has(std::string_view name) const;
};

// Splits the bytes at the first empty line. Text with no field at its start
// is all body.
MimeEntity ParseEntity(std::string_view bytes);

// "type/subtype; name=value; ..." -> the lower-case value and its
// parameters (names lower case, values unquoted, RFC 2231 continuations
// joined and decoded to UTF-8, encoded words decoded).
struct StructuredField {
  std::string value;
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string_view Parameter(std::string_view name) const;
};
StructuredField ParseStructuredField(std::string_view text);

// The parts of a multipart body between its boundary lines (preamble and
// epilogue left out), at most `maxParts` of them.
std::vector<std::string_view> SplitMultipart(std::string_view body, std::string_view boundary, std::size_t maxParts);

// An RFC 5322 date ("Mon, 1 Jan 2024 09:30:00 +0900") as ISO 8601 with its
// zone ("2024-01-01T09:30:00+09:00"); nullopt when it is no such date.
std::optional<std::string> IsoDate(std::string_view date);

}  // namespace scrivo::mail
