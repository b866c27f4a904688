// The character entities the filter knows. Each row gives one code with its
// name; a row stands for two keys, "name;" and "#code;" (code 39 has no name).
// Keys compare exactly and case-sensitively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "htmlfilter/output_mode.h"

namespace tagshed {

struct EntityRow {
  int code;               // ISO 8859-1 code, also the ANSI-mode byte
  std::string_view name;  // without "&" and ";"; empty when only the number is known
  std::uint8_t ascii;     // the ASCII-mode byte
};

std::span<const EntityRow> EntityRows();

// The byte for a key such as "eacute;" or "#233;" (the text after "&", with its
// ";"), or nullopt when the key is not in the table. ANSI and ASCII modes.
std::optional<std::uint8_t> DecodeEntity(std::string_view key, OutputMode mode);

// The most bytes one entity gives (UTF-8 mode: two characters).
inline constexpr std::size_t kMaxEntityBytes = 8;

// UTF-8 mode: the key's text as UTF-8 in `out`, returning its length, or 0
// when the key is unknown. Beyond the table's keys it takes decimal and
// hexadecimal references to any character ("#8364;", "#x20AC;") and every
// name HTML defines ("euro;", "alpha;", "minus;"), from the one table of
// HTML names the converter's readers share.
std::size_t DecodeEntityUtf8(std::string_view key, char (&out)[kMaxEntityBytes]);

// The entity text for `key` in `mode`, appended at `out`; returns the end.
// Unknown keys give "~". At most kMaxEntityBytes bytes are written.
char* WriteEntity(std::string_view key, OutputMode mode, char* out);

}  // namespace tagshed
