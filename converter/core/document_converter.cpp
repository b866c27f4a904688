#include "converter/core/document_converter.h"

#include <algorithm>

#include "converter/core/dispatch_table.h"
#include "converter/core/paths.h"
#include "converter/core/plain_text_reader.h"

namespace scrivo {

bool IsSkippedExtension(std::string_view extension, std::string_view list) {
  constexpr std::string_view kSeparators = ";,/ \t";
  while (!list.empty()) {
    const std::size_t start = list.find_first_not_of(kSeparators);
    if (start == std::string_view::npos) break;
    list.remove_prefix(start);
    const std::size_t end = std::min(list.find_first_of(kSeparators), list.size());
    if (list.substr(0, end) == extension) return true;
    list.remove_prefix(end);
  }
  return false;
}

std::optional<DocumentText> DocumentConverter::Convert(const std::string& path, ConvertOptions& options) {
  error_.clear();
  auto file = InputFile::Open(path, &error_);
  if (!file) return std::nullopt;
  return Dispatch(*file, options);
}

std::optional<DocumentText> DocumentConverter::Dispatch(const InputFile& file, ConvertOptions& options) {
  error_.clear();
  format_ = {};
  options.handled = 0;
  const std::string extension = ToLowerAscii(ExtensionOf(file.FilePath()));
  if (!extension.empty() && IsSkippedExtension(extension)) {
    options.handled = 1;
    error_ = "skipped kind of file (." + extension + ")";
    return std::nullopt;
  }
  if (options.useFormatReaders != 0) {
    if (const ReaderRow* row = FindReader(extension, options); row && row->read) {
      options.handled = 1;
      format_ = row->name;
      ExtractedText text = row->read(file, options);
      if (!text) {
        error_ = std::string(row->name) + " reader could not read the document";
        return std::nullopt;
      }
      return DocumentText{std::move(*text), row->encoding};
    }
  }
  format_ = "Text";
  PlainText plain = ReadPlainText(file, options.textEncoding, options.repairLineBreaks,
                                  options.unicodeOutput ? TextEncoding::kUtf8 : TextEncoding::kShiftJis);
  inputEncoding_ = plain.encoding;
  return DocumentText{std::move(plain.text), plain.textEncoding};
}

}  // namespace scrivo
