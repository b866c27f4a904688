#include "converter/core/plain_text_reader.h"

#include <algorithm>
#include <iterator>

#include "converter/core/paths.h"
#include "converter/core/text_sink.h"
#include "converter/encoding/japanese_encodings.h"
#include "platform/cp932/cp932.h"
#include "platform/memory/large_buffer.h"
#include "platform/unicode/utf8.h"

namespace scrivo {
namespace {

constexpr std::size_t kRepairWindow = 4000;

// Decodes until the text is longer than `enough` bytes (the caller cuts it).
std::string DecodeUtf16(std::span<const std::uint8_t> data, bool toUtf8, std::size_t enough) {
  std::size_t skip = 0;
  bool bigEndian = false;
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    skip = 2;
  } else if (data.size() >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
    skip = 2;
    bigEndian = true;
  } else {
    encoding::LooksLikeBomlessUtf16(data, &bigEndian);
  }
  std::string out;
  platform::ReserveLarge(out, std::min(toUtf8 ? (data.size() - skip) / 2 * 3 : data.size() - skip, enough + 8));
  char16_t chunk[4096];
  std::size_t used = 0;
  auto flush = [&](bool last) {
    // A surrogate pair must not be split between two chunks.
    std::size_t keep = 0;
    if (!last && used > 0 && chunk[used - 1] >= 0xD800 && chunk[used - 1] <= 0xDBFF) keep = 1;
    const std::u16string_view units(chunk, used - keep);
    if (toUtf8) platform::unicode::AppendUtf16AsUtf8(out, units);
    else platform::cp932::AppendFromUtf16(out, units);
    if (keep) chunk[0] = chunk[used - 1];
    used = keep;
  };
  for (std::size_t i = skip; i + 1 < data.size() && out.size() <= enough; i += 2) {
    chunk[used++] = bigEndian ? static_cast<char16_t>((data[i] << 8) | data[i + 1])
                              : static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (used == std::size(chunk)) flush(false);
  }
  flush(true);
  return out;
}

// At most how many input bytes make one output byte: a prefix of `ratio`
// times the limit gives more text than the limit, so the input past it is
// never decoded (0: no such bound, the whole input is decoded).
std::size_t InputPerOutputByte(int code, bool toUtf8) {
  switch (code) {
    case encoding::kJis:
      return 0;  // escape sequences give no text at all
    case encoding::kEucJp:
      return 3;  // a JIS X 0212 triple may become one '?'
    case encoding::kUtf8:
      return toUtf8 ? 1 : 4;  // a four-byte character without a Shift_JIS form is one '?'
    case encoding::kUtf16:
      return 0;  // the decoder stops by itself
    default:
      return 1;
  }
}

// The text of `data`, decoded far enough to fill `limit` bytes (and a little
// more, so that the cut is the sink's, on a character boundary).
// `dropped` tells that input was left undecoded.
std::string Decode(std::span<const std::uint8_t> data, int code, bool toUtf8, std::size_t limit, bool& dropped) {
  if (const std::size_t ratio = InputPerOutputByte(code, toUtf8); ratio != 0) {
    const std::size_t enough = ratio * (limit + 1) + 8;
    dropped = data.size() > enough;
    if (dropped) data = data.first(enough);
  }
  switch (code) {
    case encoding::kJis:
      return encoding::JisToSjis(data);
    case encoding::kEucJp:
      return encoding::EucToSjis(data);
    case encoding::kUtf8: {
      if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        data = data.subspan(3);
      }
      if (!toUtf8) return encoding::Utf8ToSjis(data);
      std::string text;
      platform::ReserveLarge(text, data.size());
      text.append(reinterpret_cast<const char*>(data.data()), data.size());
      return platform::unicode::RepairUtf8(std::move(text));
    }
    case encoding::kUtf16:
      return DecodeUtf16(data, toUtf8, limit);
    default: {
      std::string text;
      platform::ReserveLarge(text, data.size());
      text.append(reinterpret_cast<const char*>(data.data()), data.size());
      return text;
    }
  }
}

}  // namespace

std::string RepairLineBreaks(std::string_view text) {
  std::string out;
  platform::ReserveLarge(out, text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int eol = EolLength(text, i);
    if (eol == 0) {
      out.push_back(text[i]);
      continue;
    }
    out.append("\r\n");
    if (eol == 2) ++i;
  }
  return out;
}

PlainText ReadPlainText(const InputFile& file, int encodingCode, int repairLineBreaks, TextEncoding prefer,
                        std::size_t limit) {
  const auto data = file.Bytes();
  PlainText result;
  result.encoding = encodingCode == encoding::kDetect ? encoding::DetectEncoding(data) : encodingCode;
  const bool unicodeSource = result.encoding == encoding::kUtf8 || result.encoding == encoding::kUtf16;
  if (unicodeSource && prefer == TextEncoding::kUtf8) result.textEncoding = TextEncoding::kUtf8;
  bool dropped = false;
  std::string decoded = Decode(data, result.encoding, result.textEncoding == TextEncoding::kUtf8, limit, dropped);
  bool repair = repairLineBreaks != 0;
  if (repair) {
    const std::size_t window = std::min(decoded.size(), kRepairWindow);
    for (std::size_t i = 0; i < window && repair; ++i) repair = EolLength(decoded, i) != 2;
  }
  if (!repair && decoded.size() <= limit && !dropped) {
    result.text = std::move(decoded);
    return result;
  }
  // The text limit: the text stops on a character boundary and says so.
  TextSink sink(result.textEncoding, limit);
  const std::string_view text = decoded;
  if (repair) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size() && !sink.Full(); ++i) {
      const int eol = EolLength(text, i);
      if (eol == 0) continue;
      sink.Append(text.substr(run, i - run));
      sink.Append("\r\n");
      i += static_cast<std::size_t>(eol - 1);
      run = i + 1;
    }
    if (run < text.size()) sink.Append(text.substr(run));
  } else {
    sink.Append(text);
  }
  decoded = {};
  result.cut = sink.Full() || dropped;
  result.text = sink.Take();
  return result;
}

}  // namespace scrivo
