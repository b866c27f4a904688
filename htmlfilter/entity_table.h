// The character entities the filter knows. Each row gives one code with its
// name; a row stands for two keys, "name;" and "#code;" (code 39 has no name).
// Keys compare exactly and case-sensitively.
#pragma once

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
// ";"), or nullopt when the key is not in the table.
std::optional<std::uint8_t> DecodeEntity(std::string_view key, OutputMode mode);

}  // namespace tagshed
