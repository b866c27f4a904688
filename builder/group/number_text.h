// The builder's two fixed-width number texts.
// CountText: a blank and the last three digits, zero-padded (7 -> " 007").
// SizeText: eleven characters, thousands separated by ",", leading zeros as
// blanks (1234567 -> "  1,234,567", 0 -> eleven blanks); values of 10^9 and
// more show all their digits ("4,294,967,796"), wider than eleven characters.
#pragma once

#include <cstdint>
#include <string>

namespace libravo {

std::string CountText(int count);
std::string SizeText(std::uint64_t value);

}  // namespace libravo
