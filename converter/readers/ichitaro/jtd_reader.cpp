#include "converter/readers/ichitaro/jtd_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "converter/core/compound_stream_loader.h"
#include "platform/cfb/compound_file.h"
#include "converter/core/limits.h"
#include "converter/core/paths.h"
#include "converter/readers/ichitaro/block_document.h"
#include "converter/readers/ichitaro/document_text.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"

namespace scrivo {
namespace {

bool OneOf(std::string_view kind, std::initializer_list<std::string_view> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The stream's text, or nullopt when it is absent, empty or undecodable.
std::optional<std::string> ExtraText(const std::optional<std::vector<std::uint8_t>>& stream,
                                     bool fieldMarks, bool shiftJis) {
  if (!stream || stream->empty()) return std::nullopt;
  auto text = ichitaro::DecodeDocumentText(*stream, fieldMarks, nullptr, shiftJis);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// Block documents and unknown kinds hold Shift_JIS; the reader's text is UTF-8.
ExtractedText FromShiftJis(std::optional<std::string> sjis) {
  if (!sjis) return std::nullopt;
  std::string text = platform::cp932::ToUtf8(*sjis);
  if (text.size() > limits::kMaxTextBytes) text.resize(limits::kMaxTextBytes);
  return platform::unicode::RepairUtf8(std::move(text));  // a cut at the limit may split a character
}

}  // namespace

std::optional<std::span<const std::uint8_t>> JtdReader::MainText(const InputFile& file,
                                                                  CompoundStreamLoader& loader) {
  if (!platform::CompoundFile::StartsLikeCompoundFile(file.Bytes())) return file.Bytes();
  const auto text = loader.StreamView(file, "DocumentText");
  if (!text) why_ = "no DocumentText stream: " + loader.LastError();
  return text;
}

ExtractedText JtdReader::ReadBlockDocument(const InputFile& file) {
  why_.clear();
  CompoundStreamLoader loader;  // holds the text stream when it had to be copied
  const auto main = MainText(file, loader);
  if (!main) return std::nullopt;
  return ichitaro::DecodeBlockDocument(*main, &why_);
}

ExtractedText JtdReader::Read(const InputFile& file, int jtdFieldMarks, bool shiftJis) {
  why_.clear();
  std::optional<std::vector<std::uint8_t>> footnote, layoutBox;
  CompoundStreamLoader loader;  // holds the text stream when it had to be copied
  const auto mainText = MainText(file, loader);
  if (!mainText) return std::nullopt;
  const std::span<const std::uint8_t> main = *mainText;
  if (platform::CompoundFile::StartsLikeCompoundFile(file.Bytes())) {
    footnote = loader.ReadStream(file, "Footnote");
    layoutBox = loader.ReadStream(file, "LayoutBoxText");
  }

  const std::string name = file.FileName();
  const std::string kind = ToLowerAscii(std::string_view(name).substr(name.size() - std::min<std::size_t>(3, name.size())));
  const auto asAsked = [shiftJis](std::optional<std::string> sjis) {
    return shiftJis ? sjis : FromShiftJis(std::move(sjis));
  };
  if (OneOf(kind, {"jbw", "juw", "jaw", "jtw"})) return asAsked(ichitaro::DecodeBlockDocument(main, &why_));
  if (!OneOf(kind, {"jtd", "jtt", "jfw", "jvw"})) {
    return asAsked(std::string(main.begin(), main.begin() + static_cast<std::ptrdiff_t>(std::min(main.size(), limits::kMaxTextBytes))));
  }

  const bool marks = jtdFieldMarks != 0;
  auto text = ichitaro::DecodeDocumentText(main, marks, &why_, shiftJis);
  if (!text) return std::nullopt;
  const auto layout = ExtraText(layoutBox, marks, shiftJis);
  const auto notes = ExtraText(footnote, marks, shiftJis);
  if (!layout && !notes) return text;
  // Layout boxes and footnotes follow the body, each part closed by a line feed.
  text->reserve(text->size() + 3 + (layout ? layout->size() : 0) + (notes ? notes->size() : 0));
  text->push_back('\n');
  for (const auto* part : {&layout, &notes}) {
    if (*part) {
      *text += **part;
      text->push_back('\n');
    }
  }
  if (text->size() > limits::kMaxTextBytes) {
    text->resize(limits::kMaxTextBytes);
    if (!shiftJis) *text = platform::unicode::RepairUtf8(std::move(*text));  // the cut may split a character
  }
  if (text->find('\0') != std::string::npos) std::replace(text->begin(), text->end(), '\0', ' ');
  return text;
}

}  // namespace scrivo
