#include "converter/core/document_converter.h"

#include <algorithm>

#include "converter/core/html_metadata.h"
#include "converter/core/paths.h"
#include "converter/core/plain_text_reader.h"
#include "converter/core/text_sink.h"
#include "converter/encoding/japanese_encodings.h"
#include "htmlfilter/html_text_filter.h"
#include "platform/cp932/cp932.h"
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

ReadResult DocumentConverter::Convert(const std::string& path, const ConvertOptions& options) {
  format_ = {};
  handled_ = false;
  std::string why;
  auto file = InputFile::Open(path, &why);
  if (!file) return ReadResult::Failure(why.empty() ? "cannot open the file" : why);
  return Dispatch(*file, options);
}

ReadResult DocumentConverter::Dispatch(const InputFile& file, const ConvertOptions& options) {
  format_ = {};
  handled_ = false;
  const std::string extension = ToLowerAscii(ExtensionOf(file.FilePath()));
  // Image files are read through OCR, unless it is off.
  const FormatRow* byExtension = extension.empty() ? nullptr : FindFormat(formats_, extension, options);
  const bool imageRead = options.ocr.mode != OcrMode::kNever && byExtension && byExtension->name == "Image";
  if (!extension.empty() && IsSkippedExtension(extension) && !imageRead) {
    handled_ = true;
    return ReadResult::Failure("skipped kind of file (." + extension + ")");
  }
  if (options.useFormatReaders) {
    const ContentFacts facts(file);
    ContentMatch match;
    const FormatRow* contentRow = FormatForContent(formats_, facts, options, match);
    const FormatRow* row = FindFormat(formats_, extension, options);
    if (row) {
      handled_ = true;
      // A page saved under a document's extension is read as a page.
      if (facts.LooksLikeHtml() && !contentRow) return HtmlText(file, options);
      const bool definite = contentRow && match.confidence == Confidence::kCertain;
      const FormatRow* first = definite ? contentRow : row;
      ReadResult result = RunRow(*first, file, options);
      if (!result.Failed()) return result;
      if (contentRow && contentRow != first) {
        ReadResult second = RunRow(*contentRow, file, options);
        if (!second.Failed()) return second;
      }
      // Text under a document's name (a CSV called .xls) is read as text;
      // what is neither its format nor text fails with its reader's reason.
      if (!contentRow && facts.LooksLikeText()) {
        const std::string reason = std::move(result.error);
        ReadResult plain = PlainTextOf(file, options);
        handled_ = false;
        plain.Warn("read as plain text (" + reason + ")");
        return plain;
      }
      format_ = first->name;
      return result;
    }
    // No reader for the extension: the content may still name one, unless
    // the options turned the extension's reader off (-d for .doc, -p for PDF).
    if (contentRow && !IsFormatExtension(formats_, extension)) {
      ReadResult result = RunRow(*contentRow, file, options);
      if (!result.Failed() || match.confidence == Confidence::kCertain) {
        handled_ = true;
        return result;
      }
    }
  }
  return PlainTextOf(file, options);
}

ReadResult DocumentConverter::RunRow(const FormatRow& row, const InputFile& file, const ConvertOptions& options) {
  format_ = row.name;
  ReadResult result = row.read(file, options);
  if (result.Failed()) {
    if (result.error.empty()) result.error = std::string(row.name) + " reader could not read the document";
    return result;
  }
  result.encoding = row.encoding;
  if (result.encoding == TextEncoding::kAsAsked) {
    result.encoding = options.unicodeOutput ? TextEncoding::kUtf8 : TextEncoding::kShiftJis;
  }
  return result;
}

ReadResult DocumentConverter::PlainTextOf(const InputFile& file, const ConvertOptions& options) {
  format_ = "Text";
  PlainText plain = ReadPlainText(file, options.plainText.encoding, options.plainText.repairLineBreaks ? 1 : 0,
                                  options.unicodeOutput ? TextEncoding::kUtf8 : TextEncoding::kShiftJis);
  inputEncoding_ = plain.encoding;
  ReadResult result = ReadResult::Read(std::move(plain.text), plain.textEncoding);
  if (plain.cut) result.MarkPartial(TextLimitReason());
  return result;
}

ReadResult DocumentConverter::HtmlText(const InputFile& file, const ConvertOptions& options) {
  // The filter drops the markup; what is left is read as any plain text is.
  const auto bytes = file.Bytes();
  const std::string_view page(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A UTF-8 (or ASCII) page gets its entities as UTF-8, every one of them
  // (&euro;, &#8364;, &mdash;), so its text stays UTF-8 and is read as such; the
  // output stage makes "?" of those the Japanese encodings lack. A page in a
  // Japanese encoding keeps the Latin-1 entity bytes it always had.
  const int code = options.plainText.encoding;
  const bool utf8Page = code == encoding::kDetect
                            ? platform::unicode::IsValidUtf8(page) || encoding::DetectEncoding(bytes) == encoding::kUtf8
                            : code == encoding::kUtf8;
  tagshed::HtmlTextFilter filter(utf8Page ? tagshed::OutputMode::kUtf8 : tagshed::OutputMode::kAnsi);
  std::string text;
  filter.Feed(page, text);
  filter.Finish(text);
  const InputFile filtered = InputFile::FromBytes(file.FilePath(), std::vector<std::uint8_t>(text.begin(), text.end()));
  ReadResult result = PlainTextOf(filtered, options);
  format_ = "HTML";
  result.metadata = HeadMetadata(page, inputEncoding_);
  return result;
}

DocumentMetadata DocumentConverter::HeadMetadata(std::string_view page, int encoding) {
  const HtmlHead head = ScanHtmlHead(page);
  // The fields are in the page's encoding, decoded as its text was.
  const auto field = [encoding](std::string_view raw) -> std::string {
    if (raw.empty()) return {};
    if (encoding == encoding::kUtf8 || platform::unicode::IsValidUtf8(raw)) {
      return HeadFieldText(platform::unicode::RepairUtf8(std::string(raw)));
    }
    const InputFile bytes = InputFile::FromBytes({}, std::vector<std::uint8_t>(raw.begin(), raw.end()));
    const PlainText text = ReadPlainText(bytes, encoding, 0, TextEncoding::kUtf8);
    return HeadFieldText(text.textEncoding == TextEncoding::kShiftJis ? platform::cp932::ToUtf8(text.text) : text.text);
  };
  DocumentMetadata metadata;
  metadata.title = field(head.title);
  metadata.author = field(head.author);
  metadata.keywords = field(head.keywords);
  metadata.application = field(head.generator);
  metadata.language = field(head.language);
  if (std::string description = field(head.description); !description.empty()) {
    metadata.extra.emplace_back("description", std::move(description));
  }
  return metadata;
}

}  // namespace scrivo
