// The single-byte code pages documents name (Windows, DOS and Mac pages):
// the characters of their bytes 0x80..0xFF, shared by every reader that
// meets 8-bit text.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::unicode {

// The characters of bytes 0x80..0xFF of a single-byte code page (U+FFFD where
// the page leaves a byte undefined), or null for a page not held here or that
// is no single-byte page.
const char16_t* SingleByteHighHalf(int codePage);

// Appends single-byte text as UTF-8; `highHalf` comes from SingleByteHighHalf.
void AppendSingleByte(std::span<const std::uint8_t> bytes, const char16_t* highHalf,
                      std::string& out);

}  // namespace platform::unicode
