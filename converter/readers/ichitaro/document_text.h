// The text streams of compound Ichitaro documents ("DocumentText",
// "LayoutBoxText", "Footnote"): a "SsmgV.01" header, then "TextV.01" chunks of
// big-endian UTF-16 with control units for line ends and embedded items.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace scrivo::ichitaro {

// UTF-8 text with CR LF breaks, or nullopt when the stream lacks the
// "SsmgV.01" header (`why` then says so). `fieldMarks`: "[", "]" and a tab for
// embedded items; off, a closing mark gives a blank.
// `shiftJis`: Shift_JIS instead ('?' for a character without a form), for
// output in a Japanese encoding without a detour through UTF-8.
// `full` (when given) is set when the text reached limits::kMaxTextBytes and
// stops there, on a character boundary.
std::optional<std::string> DecodeDocumentText(std::span<const std::uint8_t> stream, bool fieldMarks,
                                              std::string* why = nullptr, bool shiftJis = false,
                                              bool* full = nullptr);

}  // namespace scrivo::ichitaro
