// Bounds that keep one hostile document from exhausting the machine. A reader
// that reaches one stops and returns what it has (or fails, as its format says).
#pragma once

#include <cstddef>

namespace scrivo::limits {

// Largest input file read into memory.
inline constexpr std::size_t kMaxInputBytes = std::size_t{1} << 30;  // 1 GiB
// Largest decoded stream (compound-file stream, PDF stream after filters).
inline constexpr std::size_t kMaxStreamBytes = std::size_t{256} << 20;  // 256 MiB
// Largest extracted text of one document.
inline constexpr std::size_t kMaxTextBytes = std::size_t{256} << 20;  // 256 MiB
// Memory one document may take: everything decoded or copied out of its
// container (compound-file streams, PDF streams after their filters), counted
// together over the whole document, plus its text. The streams' share is what
// the text leaves. A reader that reaches either share stops, and the text
// gathered so far is the result. (The input itself is mapped, not counted.)
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{512} << 20;  // 512 MiB
inline constexpr std::size_t kMaxDecodedBytes = kMaxDocumentBytes - kMaxTextBytes;
// Deepest nesting any recursive structure may reach.
inline constexpr int kMaxNesting = 256;

// Documents inside documents (archive members, mail attachments, embedded
// objects): how deep the driver follows them, and how many one container may
// hand over (the rest are left out with a warning that counts them). What
// they unpack to, counted over every level of one top-level document, is
// bounded by kMaxDecodedBytes, and by the zip layer's ratio rule.
inline constexpr int kMaxEmbeddingDepth = 10;
inline constexpr std::size_t kMaxEmbeddedDocuments = 10000;

}  // namespace scrivo::limits
