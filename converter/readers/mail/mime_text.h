// The text layers of mail: a part's transfer encoding (base64,
// quoted-printable), its charset, and the encoded words of headers
// (=?ISO-2022-JP?B?...?=). Everything comes out as UTF-8; nothing fails:
// bytes that do not decode are kept or replaced, never dropped whole.
#pragma once

#include <string>
#include <string_view>

namespace scrivo::mail {

std::string DecodeBase64(std::string_view text);
std::string DecodeQuotedPrintable(std::string_view text, bool inHeader = false);
// By Content-Transfer-Encoding ("base64", "quoted-printable"; anything else
// is taken as it stands).
std::string DecodeTransfer(std::string_view body, std::string_view transferEncoding);

// Text in a named charset (ISO-2022-JP, Shift_JIS, EUC-JP, UTF-8,
// Windows-1252 and the other Windows and ISO-8859 pages held by the
// platform) as UTF-8. An unknown or missing charset keeps UTF-8 that is
// valid and otherwise goes by the plain-text detection, as does 8-bit text
// labelled US-ASCII.
std::string ToUtf8(std::string_view bytes, std::string_view charset);

// A header value with its encoded words decoded (adjacent words joined, the
// blanks between them dropped) and raw 8-bit or JIS text decoded as ToUtf8
// does without a charset.
std::string DecodeHeaderText(std::string_view value);

}  // namespace scrivo::mail
