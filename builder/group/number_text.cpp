#include "builder/group/number_text.h"

namespace libravo {

std::string CountText(int count) {
  // The last three digits of the magnitude; a negative count cannot occur.
  const unsigned value = static_cast<unsigned>(count < 0 ? -(count % 1000) : count % 1000);
  std::string text = " 000";
  text[1] = static_cast<char>('0' + value / 100);
  text[2] = static_cast<char>('0' + value / 10 % 10);
  text[3] = static_cast<char>('0' + value % 10);
  return text;
}

std::string SizeText(std::uint64_t value) {
  if (value >= 1000000000u) {
    // Wider than the eleven places: every digit, never a wrapped or cut value.
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
  }
  auto rest = static_cast<std::uint32_t>(value);
  std::string text(11, '0');
  // Digits fill places 0-2, 4-6, 8-10; places 3 and 7 are the separators.
  for (int place = 10; place >= 0; --place) {
    if (place == 3 || place == 7) continue;
    text[static_cast<std::size_t>(place)] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  int blanks = 0;
  for (char& c : text) {
    if (c != '0') break;
    c = ' ';
    ++blanks;
  }
  if (blanks < 3) text[3] = ',';
  if (blanks < 7) text[7] = ',';
  return text;
}

}  // namespace libravo
