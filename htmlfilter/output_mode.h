// The byte set that decoded entities are written in.
#pragma once

namespace tagshed {

enum class OutputMode {
  kAnsi,   // ISO 8859-1, the same bytes as the Windows ANSI code page
  kAscii,  // code page 437 where it has the character, else a look-alike ASCII sign
  kUtf8,   // UTF-8, so a UTF-8 page stays UTF-8
};

}  // namespace tagshed
