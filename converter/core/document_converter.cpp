#include "converter/core/document_converter.h"

#include <algorithm>

#include "converter/core/content_sniffer.h"
#include "converter/core/dispatch_table.h"
#include "converter/core/paths.h"
#include "converter/core/plain_text_reader.h"
#include "converter/encoding/japanese_encodings.h"
#include "htmlfilter/html_text_filter.h"
#include "platform/unicode/utf8.h"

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
  // Image files are read through OCR, unless it is off.
  const bool imageRead = options.ocr.mode != OcrMode::kNever && FindReaderNamed("Image") &&
                         FindReader(extension, options) == FindReaderNamed("Image");
  if (!extension.empty() && IsSkippedExtension(extension) && !imageRead) {
    options.handled = 1;
    error_ = "skipped kind of file (." + extension + ")";
    return std::nullopt;
  }
  if (options.useFormatReaders != 0) {
    const ContentKind content = RecogniseContent(file.Bytes());
    const ContentRow byContent = RowForContent(content);
    const ReaderRow* contentRow = FindReaderNamed(byContent.row);
    if (contentRow && contentRow->accepts && !contentRow->accepts(byContent.extension, options)) contentRow = nullptr;
    const ReaderRow* row = FindReader(extension, options);
    if (row && !row->read) row = nullptr;
    if (row) {
      options.handled = 1;
      // A page saved under a document's extension is read as a page.
      if (content == ContentKind::kHtml) return HtmlText(file, options);
      // Signatures that leave no doubt outrank the extension: a .doc that is
      // really a docx or a PDF goes to the reader of what it is.
      const bool definite = content != ContentKind::kRtf && contentRow;
      const ReaderRow* first = definite ? contentRow : row;
      if (auto text = RunRow(*first, file, options)) return text;
      if (contentRow && contentRow != first) {
        if (auto text = RunRow(*contentRow, file, options)) return text;
      }
      format_ = first->name;
      error_ = std::string(first->name) + " reader could not read the document";
      return std::nullopt;
    }
    // No reader for the extension: the content may still name one, unless
    // the options turned the extension's reader off (-d for .doc, -p for PDF).
    if (contentRow && !IsReaderExtension(extension)) {
      if (auto text = RunRow(*contentRow, file, options)) {
        options.handled = 1;
        return text;
      }
    }
  }
  format_ = "Text";
  PlainText plain = ReadPlainText(file, options.textEncoding, options.repairLineBreaks,
                                  options.unicodeOutput ? TextEncoding::kUtf8 : TextEncoding::kShiftJis);
  inputEncoding_ = plain.encoding;
  return DocumentText{std::move(plain.text), plain.textEncoding};
}

std::optional<DocumentText> DocumentConverter::RunRow(const ReaderRow& row, const InputFile& file,
                                                     ConvertOptions& options) {
  format_ = row.name;
  ExtractedText text = row.read(file, options);
  if (!text) return std::nullopt;
  TextEncoding encoding = row.encoding;
  if (encoding == TextEncoding::kAsAsked) encoding = options.unicodeOutput ? TextEncoding::kUtf8 : TextEncoding::kShiftJis;
  return DocumentText{std::move(*text), encoding};
}

std::optional<DocumentText> DocumentConverter::HtmlText(const InputFile& file, ConvertOptions& options) {
  // The filter drops the markup; what is left is read as any plain text is.
  const auto bytes = file.Bytes();
  const std::string_view page(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A UTF-8 (or ASCII) page gets its entities as UTF-8, every one of them
  // (&euro;, &#8364;, &mdash;), so its text stays UTF-8 and is read as such; the
  // output stage makes "?" of those the Japanese encodings lack. A page in a
  // Japanese encoding keeps the Latin-1 entity bytes it always had.
  const bool utf8Page = options.textEncoding == encoding::kDetect
                            ? platform::unicode::IsValidUtf8(page) || encoding::DetectEncoding(bytes) == encoding::kUtf8
                            : options.textEncoding == encoding::kUtf8;
  tagshed::HtmlTextFilter filter(utf8Page ? tagshed::OutputMode::kUtf8 : tagshed::OutputMode::kAnsi);
  std::string text;
  filter.Feed(page, text);
  filter.Finish(text);
  const InputFile filtered = InputFile::FromBytes(file.FilePath(), std::vector<std::uint8_t>(text.begin(), text.end()));
  format_ = "HTML";
  PlainText plain = ReadPlainText(filtered, options.textEncoding, options.repairLineBreaks,
                                  options.unicodeOutput ? TextEncoding::kUtf8 : TextEncoding::kShiftJis);
  inputEncoding_ = plain.encoding;
  return DocumentText{std::move(plain.text), plain.textEncoding};
}

}  // namespace scrivo
