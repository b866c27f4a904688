// The cleaning of Word's raw text (Shift_JIS with Word's control characters):
// paragraph and line marks become CR LF, cell marks and tabs a tab, fields
// their visible text, other control characters nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace scrivo::word {

std::string CleanWordText(std::span<const std::uint8_t> raw);

// The visible text of the field whose begin mark (0x13) is at `at`: ruby and
// overstrike (\o, \ad) as base text then reading, \ac and \x groups in
// parentheses, HYPERLINK as its display text, every other field nothing.
// `consumed` is the number of bytes from `at` through the field end (0x15).
std::string FieldResult(std::span<const std::uint8_t> raw, std::size_t at, std::size_t& consumed);

}  // namespace scrivo::word
