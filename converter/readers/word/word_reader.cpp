#include "converter/readers/word/word_reader.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "converter/core/compound_metadata.h"
#include "converter/core/compound_stream_loader.h"
#include "converter/core/text_sink.h"
#include "platform/cfb/compound_file.h"
#include "converter/readers/word/code_pages.h"
#include "converter/readers/word/rtf_reader.h"
#include "converter/readers/word/word_pieces.h"
#include "converter/readers/word/word_table_rows.h"
#include "converter/readers/word/word_text_cleaner.h"
#include "platform/bytes/byte_reader.h"
#include "platform/unicode/utf8.h"

namespace scrivo {
namespace {

using platform::ByteSpan;

constexpr std::string_view kRtfSignature = "{\\rtf";
constexpr std::size_t kMinNativeBytes = 512;
constexpr std::size_t kWriteTextStart = 128;
constexpr std::uint16_t kProduct8Bit = 0xE063;
constexpr std::uint16_t kJapaneseLanguage = 0x0411;
constexpr std::uint16_t kFlagEncrypted = 0x0100;
constexpr std::uint16_t kFlagTable1 = 0x0200;
constexpr std::string_view kEncryptedText = "encrypted file.\n";
constexpr std::uint8_t kCellMark = 0x07;

// File information block of the "WordDocument" stream.
struct Fib {
  std::uint16_t nFib = 0;
  std::uint16_t nProduct = 0;
  std::uint16_t flags = 0;
  std::uint32_t fcMin = 0;
  std::uint32_t fcMac = 0;
  std::uint16_t lid = 0;
  std::uint32_t fcClx = 0;
  std::uint32_t lcbClx = 0;
  std::uint32_t fcPlcfBtePapx = 0;
  std::uint32_t lcbPlcfBtePapx = 0;
  // Word 97 and later: character properties and the font table.
  std::uint32_t fcPlcfBteChpx = 0;
  std::uint32_t lcbPlcfBteChpx = 0;
  std::uint32_t fcSttbfFfn = 0;
  std::uint32_t lcbSttbfFfn = 0;
};

Fib ReadFib(ByteSpan s) {
  Fib f;
  f.nFib = platform::U16le(s, 0x02).value_or(0);
  f.nProduct = platform::U16le(s, 0x04).value_or(0);
  f.lid = platform::U16le(s, 0x06).value_or(0);
  f.flags = platform::U16le(s, 0x0A).value_or(0);
  f.fcMin = platform::U32le(s, 0x18).value_or(0);
  f.fcMac = platform::U32le(s, 0x1C).value_or(0);
  f.fcClx = platform::U32le(s, 0x1A2).value_or(0);
  f.lcbClx = platform::U32le(s, 0x1A6).value_or(0);
  // Word 6 and 95 have a shorter header before the list of positions.
  const bool word6 = f.nFib >= 101 && f.nFib <= 104;
  f.fcPlcfBtePapx = platform::U32le(s, word6 ? 0xC0 : 0x102).value_or(0);
  f.lcbPlcfBtePapx = platform::U32le(s, word6 ? 0xC4 : 0x106).value_or(0);
  if (!word6) {
    f.fcPlcfBteChpx = platform::U32le(s, 0xFA).value_or(0);
    f.lcbPlcfBteChpx = platform::U32le(s, 0xFE).value_or(0);
    f.fcSttbfFfn = platform::U32le(s, 0x112).value_or(0);
    f.lcbSttbfFfn = platform::U32le(s, 0x116).value_or(0);
  }
  return f;
}

bool StartsWith(ByteSpan data, std::string_view prefix) {
  return data.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), data.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool IsNativeWord(ByteSpan data) {
  return data.size() > kMinNativeBytes && (data[1] == 0xA5 || data[1] == 0xA6);
}

std::string AsString(ByteSpan bytes) { return {bytes.begin(), bytes.end()}; }

std::string SwapPairs(ByteSpan bytes) {
  std::string out = AsString(bytes);
  for (std::size_t k = 0; k + 1 < out.size(); k += 2) std::swap(out[k], out[k + 1]);
  return out;
}

// 8-bit text of older Word files is in the ANSI code page of the machine that
// wrote it: Shift_JIS for a Japanese document, Windows-1252 for the others;
// without a language the text itself decides.
bool ReadsAsShiftJis(ByteSpan bytes, std::uint16_t lid) {
  return lid == kJapaneseLanguage || (lid == 0 && word::LooksLikeShiftJis(bytes));
}

std::string EightBitText(ByteSpan bytes, std::uint16_t lid) {
  return word::LegacyTextToUtf8(bytes, ReadsAsShiftJis(bytes, lid));
}

// 8-bit text whose row-end marks (0x07 at the given offsets of `bytes`,
// ascending) are listed in `rowEnds` by their offsets in the UTF-8 text. The
// text is converted between the marks, and a mark is a single byte in both.
std::string EightBitTextWithRows(ByteSpan bytes, std::uint16_t lid, std::span<const std::size_t> marks,
                                 std::vector<std::size_t>& rowEnds) {
  const bool shiftJis = ReadsAsShiftJis(bytes, lid);
  std::string text;
  std::size_t done = 0;
  for (const std::size_t mark : marks) {
    text += word::LegacyTextToUtf8(bytes.subspan(done, mark - done), shiftJis);
    rowEnds.push_back(text.size());
    done = mark;
  }
  text += word::LegacyTextToUtf8(bytes.subspan(done), shiftJis);
  return text;
}

// The offsets in `text` (which starts at stream position `start`) of the
// row-end marks just before the given stream positions; a position whose byte
// before it is no cell mark is passed over.
std::vector<std::size_t> MarksInText(ByteSpan text, std::uint64_t start, std::span<const std::uint32_t> after) {
  std::vector<std::size_t> marks;
  for (const std::uint32_t position : after) {
    if (position <= start || position - start > text.size()) continue;
    const std::size_t mark = static_cast<std::size_t>(position - start - 1);
    if (text[mark] == kCellMark) marks.push_back(mark);
  }
  return marks;
}

// The result of cleaned raw text, through the text sink (the text limit).
ReadResult CleanedResult(std::string_view raw, std::span<const std::size_t> rowEnds, ReadResult result = {}) {
  TextSink sink;
  word::CleanWordText(platform::AsBytes(raw), rowEnds, sink);
  return sink.Finish(std::move(result));
}

}  // namespace

namespace word {

bool IsWriteFile(ByteSpan data) {
  return data.size() >= 6 && (data[0] == 0x31 || data[0] == 0x32) && data[1] == 0xBE &&
         data[2] == 0 && data[3] == 0 && data[4] == 0 && data[5] == 0xAB;
}

std::string ReadWrite(ByteSpan data, bool* whole) {
  // fcMac is the 32-bit end of the text; a value before the text start or
  // past the data keeps the whole file.
  const auto fcMac = platform::U32le(data, 14);
  const bool fits = fcMac && *fcMac >= kWriteTextStart && *fcMac <= data.size();
  if (whole) *whole = !fits;
  const ByteSpan text = fits ? data.subspan(kWriteTextStart, *fcMac - kWriteTextStart) : data;
  return LegacyTextToUtf8(text, LooksLikeShiftJis(text));
}

}  // namespace word

ReadResult WordReader::Read(const InputFile& file) {
  ByteSpan data = file.Bytes();
  std::optional<std::vector<std::uint8_t>> table0, table1;
  CompoundStreamLoader loader;  // holds the text stream when it had to be copied
  // A file that starts like a compound file but is no well-formed one has no text stream.
  const bool compound = platform::CompoundFile::StartsLikeCompoundFile(data);
  if (compound) {
    const auto document = loader.StreamView(file, "WordDocument");
    if (!document) return ReadResult::Failure("not a Word document: no WordDocument stream (" + loader.LastError() + ")");
    data = *document;
    table0 = loader.ReadStream(file, "0Table");
    table1 = loader.ReadStream(file, "1Table");
  }
  ReadResult result = ReadContent(data, table0, table1);
  // A compound file's summary property sets say what the document says of itself.
  if (!result.Failed() && compound) {
    if (const platform::CompoundFile* parsed = file.Compound()) result.metadata = CompoundFileMetadata(*parsed);
  }
  return result;
}

ReadResult WordReader::ReadContent(ByteSpan data, const std::optional<std::vector<std::uint8_t>>& table0,
                                   const std::optional<std::vector<std::uint8_t>>& table1) {
  if (StartsWith(data, kRtfSignature)) return word::ReadRtfDocument(data);
  if (word::IsWriteFile(data)) {
    bool whole = false;
    TextSink sink;
    sink.Append(word::ReadWrite(data, &whole));
    ReadResult result;
    if (whole) result.MarkPartial("Write file: its text end (fcMac) lies outside the file; the whole file was read");
    return sink.Finish(std::move(result));
  }
  if (IsNativeWord(data)) return ReadWordNative(data, table0, table1);
  return ReadResult::Failure("not a Word document: no Word, RTF or Write signature");
}

ReadResult WordReader::ReadWordNative(ByteSpan stream, const std::optional<std::vector<std::uint8_t>>& table0,
                                      const std::optional<std::vector<std::uint8_t>>& table1) {
  const Fib fib = ReadFib(stream);
  if (fib.flags & kFlagEncrypted) {
    ReadResult result = ReadResult::Read(std::string(kEncryptedText));
    result.MarkPartial("encrypted: the text needs the document's password");
    return result;
  }

  // A text range that is empty or does not lie inside the stream means the
  // whole stream.
  ReadResult result;
  std::uint64_t start = fib.fcMin;
  std::uint64_t count = static_cast<std::uint32_t>(fib.fcMac - fib.fcMin);
  const bool usesPieces = fib.nFib > 104 && (table0 || table1);
  if (count == 0 || count > stream.size() || start + count > stream.size()) {
    if (count != 0 && !usesPieces) {
      result.MarkPartial("the text range (fcMin, fcMac) lies outside the WordDocument stream; the whole stream was read");
    }
    start = 0;
    count = stream.size();
  }

  if (fib.nFib < 101) return CleanedResult(EightBitText(stream.subspan(start, count), fib.lid), {}, std::move(result));
  if (fib.nFib <= 104) {
    // Word 6 and 95 keep 8-bit text only under this product code; the others
    // store the double-byte (Shift_JIS) text with each pair the other way round.
    const ByteSpan text = stream.subspan(start, count);
    if (fib.nProduct != kProduct8Bit) {
      return CleanedResult(word::LegacyTextToUtf8(platform::AsBytes(SwapPairs(text)), true), {}, std::move(result));
    }
    const std::vector<std::uint32_t> rowEndPositions =
        word::Word6RowEndPositions(stream, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx);
    std::vector<std::size_t> rowEnds;
    const std::string raw = EightBitTextWithRows(text, fib.lid, MarksInText(text, start, rowEndPositions), rowEnds);
    return CleanedResult(raw, rowEnds, std::move(result));
  }
  if (!usesPieces) {
    return CleanedResult(EightBitText(stream.first(std::min<std::uint64_t>(count, stream.size())), fib.lid), {},
                         std::move(result));
  }
  const auto& table = (fib.flags & kFlagTable1) ? table1 : table0;
  if (!table) {
    return ReadResult::Failure(std::string("damaged Word document: its table stream ") +
                               ((fib.flags & kFlagTable1) ? "1Table" : "0Table") + " is missing");
  }
  const ByteSpan tableBytes(*table);
  const std::vector<std::uint32_t> rowEndPositions =
      word::RowEndPositions(stream, tableBytes, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx);
  const std::vector<word::CharacterRun> runs =
      word::CharacterRuns(stream, tableBytes, fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx,
                          word::SymbolFonts(tableBytes, fib.fcSttbfFfn, fib.lcbSttbfFfn));
  word::PieceText pieces =
      word::ReadPieces(stream, tableBytes, fib.fcClx, fib.lcbClx, stream.size(), rowEndPositions, runs);
  if (pieces.unknownEntry) return ReadResult::Failure("fast-saved Word document not read: " + pieces.problem);
  if (!pieces.problem.empty()) {
    if (pieces.text.empty()) return ReadResult::Failure("damaged Word document: " + pieces.problem);
    result.MarkPartial("damaged Word document: " + pieces.problem + "; the text stops there");
  }
  return CleanedResult(pieces.text, pieces.rowEnds, std::move(result));
}

}  // namespace scrivo
