// The names a dropped document is handled under: which script converts it and
// where its text goes. Paths are native byte strings.
#pragma once

#include <string>
#include <string_view>

namespace scrivodrop {

inline constexpr std::string_view kHtmlScript = "tgrun.sh";
inline constexpr std::string_view kOtherScript = "scrun.sh";

// True when the path ends in "html", "htm", "HTML" or "HTM", compared exactly
// (so "xhtml" counts and "Html" does not).
bool IsHtmlPath(std::string_view path);

// "tgrun.sh" for HTML paths, "scrun.sh" for all others.
std::string_view ScriptFor(std::string_view path);

// The path with its last three characters replaced by "txt", after dropping the
// last character of a "html"/"HTML" tail: report.doc -> report.txt,
// page.html -> page.txt, notes.docx -> notes.dtxt, README -> REAtxt.
// Characters are UTF-8 sequences where the tail is valid UTF-8, bytes otherwise.
// A name too short for the rule gets ".txt" appended instead, so that the text
// never lands outside the document's folder.
std::string OutputNameFor(std::string_view path);

}  // namespace scrivodrop
