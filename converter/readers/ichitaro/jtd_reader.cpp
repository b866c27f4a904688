/*
 * Reads Ichitaro documents. MainText finds the bytes that hold the text, either the "DocumentText"
 * stream of a compound file or the whole file. The name's extension then sends them to the block
 * decoder through Block, or to DecodeDocumentText. For compound files, Read also adds the summary
 * metadata, and appends the "LayoutBoxText" and "Footnote" streams after the body. Everything
 * passes through a TextSink capped at limit_. why_ carries the failure reason from MainText and
 * the decoders back to the caller, so each entry point clears it first.
 */
#include "converter/readers/ichitaro/jtd_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "converter/core/compound_metadata.h"
#include "converter/core/compound_stream_loader.h"
#include "converter/core/paths.h"
#include "converter/core/text_sink.h"
#include "converter/readers/ichitaro/block_document.h"
#include "converter/readers/ichitaro/document_text.h"
#include "platform/cfb/compound_file.h"
#include "platform/cp932/cp932.h"

namespace scrivo {
namespace {

bool IsBlockKind(const InputFile& file) {
  const std::string name = file.FileName();
  const std::string kind =
      ToLowerAscii(std::string_view(name).substr(name.size() - std::min<std::size_t>(3, name.size())));
  return kind == "jbw" || kind == "juw" || kind == "jaw" || kind == "jtw";
}

// The stream's text, or nullopt when it is absent, empty or undecodable.
std::optional<std::string> ExtraText(const std::optional<std::vector<std::uint8_t>>& stream, bool fieldMarks,
                                     bool shiftJis, bool& full) {
  // An absent or empty stream is skipped without decoding.
  if (!stream || stream->empty()) return std::nullopt;
  bool cut = false;
  auto text = ichitaro::DecodeDocumentText(*stream, fieldMarks, nullptr, shiftJis, &cut);
  // full only accumulates: a cut in any stream keeps it set, even when this stream then decodes to
  // nothing.
  full = full || cut;
  if (!text || text->empty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> JtdReader::MainText(const InputFile& file,
                                                                  CompoundStreamLoader& loader) {
  // A file that does not start like a compound file is its own text, either a bare stream or a
  // block document.
  if (!platform::CompoundFile::StartsLikeCompoundFile(file.Bytes())) return file.Bytes();
  const auto text = loader.StreamView(file, "DocumentText");
  // The reason tells a readable compound file that lacks the stream apart from one the loader
  // could not open.
  if (!text) {
    why_ = loader.Compound(file) ? "not an Ichitaro document: no DocumentText stream"
                                 : "damaged compound file: " + loader.LastError();
  }
  return text;
}

ReadResult JtdReader::Block(std::span<const std::uint8_t> main, TextEncoding encoding) {
  std::string damage;
  auto text = ichitaro::DecodeBlockDocument(main, &why_, &damage);
  if (!text) return ReadResult::Failure(why_);
  ReadResult result;
  // Damage reported by the block decoder still returns the text, only marked partial.
  if (!damage.empty()) result.MarkPartial(damage);
  TextSink sink(encoding, limit_);
  // The block decoder yields Shift_JIS bytes, converted only when UTF-8 output is asked for.
  sink.Adopt(encoding == TextEncoding::kUtf8 ? platform::cp932::ToUtf8(*text) : std::move(*text));
  return sink.Finish(std::move(result));
}

ReadResult JtdReader::ReadBlockDocument(const InputFile& file) {
  why_.clear();
  CompoundStreamLoader loader;  // holds the text stream when it had to be copied
  const auto main = MainText(file, loader);
  if (!main) return ReadResult::Failure(why_);
  return Block(*main, TextEncoding::kShiftJis);
}

ReadResult JtdReader::Read(const InputFile& file, bool fieldMarks, bool shiftJis) {
  why_.clear();
  const TextEncoding encoding = shiftJis ? TextEncoding::kShiftJis : TextEncoding::kUtf8;
  CompoundStreamLoader loader;  // holds the text stream when it had to be copied
  const auto mainText = MainText(file, loader);
  if (!mainText) return ReadResult::Failure(why_);
  // The extension alone picks the block decoder, even when the bytes came from a compound file's
  // "DocumentText" stream.
  if (IsBlockKind(file)) return Block(*mainText, encoding);

  bool full = false;
  auto text = ichitaro::DecodeDocumentText(*mainText, fieldMarks, &why_, shiftJis, &full);
  if (!text) {
    // The message names the stream only when the text came from a compound file; a bare stream
    // gets the decoder's reason alone.
    return ReadResult::Failure(platform::CompoundFile::StartsLikeCompoundFile(file.Bytes())
                                   ? "not an Ichitaro document: the DocumentText stream has " + why_
                                   : "not an Ichitaro document: " + why_);
  }
  ReadResult result;
  std::optional<std::string> layout, notes;
  // Metadata and the extra streams come only from compound files; for a bare stream, layout and
  // notes stay nullopt.
  if (const platform::CompoundFile* compound =
          platform::CompoundFile::StartsLikeCompoundFile(file.Bytes()) ? loader.Compound(file) : nullptr) {
    result.metadata = CompoundFileMetadata(*compound);
    layout = ExtraText(loader.ReadStream(file, "LayoutBoxText"), fieldMarks, shiftJis, full);
    notes = ExtraText(loader.ReadStream(file, "Footnote"), fieldMarks, shiftJis, full);
  }
  TextSink sink(encoding, limit_);
  sink.Adopt(std::move(*text));
  // Layout boxes and footnotes follow the body, each part closed by a line feed.
  if (layout || notes) {
    // A line feed first separates the body from the parts that follow it.
    sink.Append("\n");
    for (const auto* part : {&layout, &notes}) {
      if (*part) {
        sink.Append(**part);
        sink.Append("\n");
      }
    }
  }
  // NULs are rare: memchr skips the text between them.
  std::string& out = sink.Str();
  // end is fixed before the loop; replacing each NUL in place keeps the string's size, so the
  // pointer stays valid throughout.
  char* const end = out.data() + out.size();
  for (char* at = out.data(); (at = static_cast<char*>(std::memchr(at, '\0', static_cast<std::size_t>(end - at))));) {
    *at++ = ' ';
  }
  // Partial for the limit only when a decoder stopped at it while the sink itself has not filled.
  if (full && !sink.Full()) result.MarkPartial(TextLimitReason(limit_));
  return sink.Finish(std::move(result));
}

}  // namespace scrivo
