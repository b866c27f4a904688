// Turns one document file into text: opens it, refuses the skipped
// extensions, picks a reader by the lower-cased extension and runs it (or the
// plain-text reader). Content decides where the extension does not: a file
// whose extension has no reader, or whose reader fails, goes to the reader its
// bytes call for; a signature that leaves no doubt (compound file streams,
// PDF, a zip package) outranks the extension, and an HTML page under a
// document extension is read as a page. The text comes with its encoding
// (see reader.h).
#pragma once

#include <string>

#include "converter/core/dispatch_table.h"
#include "converter/core/reader.h"

namespace scrivo {

inline constexpr std::string_view kSkipExtensions =
    "exe com sys vxd ocx vbx lib drv dic ttf dll obj mdb arj lzh zip cab tar tgz gif jpg mpg bmp tif";

class DocumentConverter {
 public:
  // The text, or nullopt when the file cannot be opened, has a skipped
  // extension, or its reader failed (LastError() says which).
  std::optional<DocumentText> Convert(const std::string& path, ConvertOptions& options);
  // Chooses and runs a reader for an opened file; sets options.handled.
  std::optional<DocumentText> Dispatch(const InputFile& file, ConvertOptions& options);

  // The encoding code the plain-text reader used last (1 until it runs).
  int InputEncoding() const { return inputEncoding_; }
  const std::string& LastError() const { return error_; }
  // The reader that read the last document ("Word", "PDF", ...; "Text" for the
  // plain-text reader), empty when none was chosen.
  std::string_view Format() const { return format_; }

 private:
  std::optional<DocumentText> RunRow(const ReaderRow& row, const InputFile& file, ConvertOptions& options);
  std::optional<DocumentText> HtmlText(const InputFile& file, ConvertOptions& options);

  int inputEncoding_ = 1;
  std::string error_;
  std::string_view format_;
};

// True when `extension` (lower case) is a word of the skip list; words are
// separated by any of ";,/ \t".
bool IsSkippedExtension(std::string_view extension, std::string_view skipList = kSkipExtensions);

}  // namespace scrivo
