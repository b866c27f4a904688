// Turns one document file into text: opens it, refuses the skipped
// extensions, picks a format row by the lower-cased extension and runs it (or
// the plain-text reader). Content decides where the extension does not: a file
// whose extension has no reader goes to the row its bytes call for; a
// signature that leaves no doubt (compound file streams, PDF, a zip package)
// outranks the extension; an HTML page under a document extension is read as
// a page; and text named as a document (a CSV called .xls) is read as text
// once the extension's reader has said why it is not its format.
#pragma once

#include <string>

#include "converter/core/format_row.h"
#include "converter/core/read_result.h"

namespace scrivo {

inline constexpr std::string_view kSkipExtensions =
    "exe com sys vxd ocx vbx lib drv dic ttf dll obj mdb arj gif jpg mpg bmp tif";

class DocumentConverter {
 public:
  explicit DocumentConverter(FormatRows formats) : formats_(formats) {}

  // The document read; a failure when the file cannot be opened, has a
  // skipped extension, or its reader failed (the result's error says why).
  ReadResult Convert(const std::string& path, const ConvertOptions& options);
  // Chooses and runs a reader for an opened file.
  ReadResult Dispatch(const InputFile& file, const ConvertOptions& options);

  // The encoding code the plain-text reader used last (1 until it runs).
  int InputEncoding() const { return inputEncoding_; }
  // The reader that read the last document ("Word", "PDF", ...; "Text" for the
  // plain-text reader, "HTML" for a page), empty when none was chosen.
  std::string_view Format() const { return format_; }
  // True when a skip or a format reader decided the last document (not the
  // plain-text reader by default).
  bool Handled() const { return handled_; }

 private:
  ReadResult RunRow(const FormatRow& row, const InputFile& file, const ConvertOptions& options);
  ReadResult PlainTextOf(const InputFile& file, const ConvertOptions& options);
  ReadResult HtmlText(const InputFile& file, const ConvertOptions& options);
  // What the page's head says, its fields decoded from the page's encoding.
  static DocumentMetadata HeadMetadata(std::string_view page, int encoding);

  FormatRows formats_;
  int inputEncoding_ = 1;
  std::string_view format_;
  bool handled_ = false;
};

// True when `extension` (lower case) is a word of the skip list; words are
// separated by any of ";,/ \t".
bool IsSkippedExtension(std::string_view extension, std::string_view skipList = kSkipExtensions);

}  // namespace scrivo
