/*
 * Splits paths on '/' alone, lowers ASCII letters, and measures a line break at a given place in
 * bytes or in text.
 */
#include "converter/core/paths.h"

namespace scrivo {

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Only the file name is searched: "a.tar.gz" gives "gz", ".profile" gives "profile", and
// "dir.d/file" gives empty.
std::string_view ExtensionOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// CR LF counts as one break of length 2, so a caller stepping by this length never sees the LF on
// its own.
int EolLength(std::span<const std::uint8_t> text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '\r') return (at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
  return text[at] == '\n' ? 1 : 0;
}

int EolLength(std::string_view text, std::size_t at) {
  return EolLength(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), at);
}

}  // namespace scrivo
