// Small path and text helpers shared by the converter and its readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace scrivo {

// The part of a path after its last '/'.
std::string_view FileNameOf(std::string_view path);
// The file name's part after its last '.', or empty when it has none.
std::string_view ExtensionOf(std::string_view path);
std::string ToLowerAscii(std::string_view s);

// The line-break kind at `at`: 2 for CR LF, 1 for a lone CR or LF, 0 otherwise
// (also past the end).
int EolLength(std::span<const std::uint8_t> text, std::size_t at);
int EolLength(std::string_view text, std::size_t at);

}  // namespace scrivo
