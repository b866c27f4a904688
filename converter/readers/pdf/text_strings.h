// PDF text strings outside content streams (the document information
// dictionary, the catalog's /Lang): a literal or hex string read whole, its
// bytes decoded as UTF-16BE (FE FF mark), UTF-8 (EF BB BF mark) or
// PDFDocEncoding, and PDF dates ("D:20240301093000+09'00'") in ISO 8601.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scrivo::pdf {

// Longest string kept; the rest of a longer one is passed over.
inline constexpr std::size_t kMaxTextStringBytes = std::size_t{64} << 10;

// The bytes of the literal "(...)" or hex "<...>" string at `at` (white space
// before it skipped); nullopt when no string starts there.
std::optional<std::string> ReadStringBytes(std::string_view text, std::size_t at);

// Just past the literal or hex string that starts at `at` (its "(" or "<"):
// nested parentheses and escapes taken into account; the end of the text
// when the string does not close.
std::size_t StringEnd(std::string_view text, std::size_t at);

// The value of `key` in a dictionary text (at its top level) when it is a
// string, as bytes; nullopt when the key is absent or holds no string.
std::optional<std::string> StringOfKey(std::string_view dict, std::string_view key);

// The bytes of a text string as UTF-8, surrounding white space removed.
std::string TextStringToUtf8(std::string_view bytes);

// A PDF date as ISO 8601: "2024-03-01T09:30:00+09:00", "...Z", or without a
// zone when the date gives none; a date alone when no time is given. Empty
// when the text is no date.
std::string PdfDateToIso(std::string_view date);

}  // namespace scrivo::pdf
