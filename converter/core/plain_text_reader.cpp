#include "converter/core/plain_text_reader.h"

#include <algorithm>
#include <iterator>

#include "converter/core/paths.h"
#include "converter/encoding/japanese_encodings.h"
#include "platform/cp932/cp932.h"
#include "platform/memory/large_buffer.h"

namespace scrivo {
namespace {

constexpr std::size_t kRepairWindow = 4000;

std::string DecodeUtf16(std::span<const std::uint8_t> data) {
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
  platform::ReserveLarge(out, data.size() - skip);
  char16_t chunk[4096];
  std::size_t used = 0;
  for (std::size_t i = skip; i + 1 < data.size(); i += 2) {
    chunk[used++] = bigEndian ? static_cast<char16_t>((data[i] << 8) | data[i + 1])
                              : static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (used == std::size(chunk)) {
      platform::cp932::AppendFromUtf16(out, {chunk, used});
      used = 0;
    }
  }
  platform::cp932::AppendFromUtf16(out, {chunk, used});
  return out;
}

std::string Decode(std::span<const std::uint8_t> data, int code) {
  switch (code) {
    case encoding::kJis:
      return encoding::JisToSjis(data);
    case encoding::kEucJp:
      return encoding::EucToSjis(data);
    case encoding::kUtf8: {
      if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        data = data.subspan(3);
      }
      return encoding::Utf8ToSjis(data);
    }
    case encoding::kUtf16:
      return DecodeUtf16(data);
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

PlainText ReadPlainText(const InputFile& file, int encodingCode, int repairLineBreaks) {
  const auto data = file.Bytes();
  PlainText result;
  result.encoding = encodingCode == encoding::kDetect ? encoding::DetectEncoding(data) : encodingCode;
  result.text = Decode(data, result.encoding);
  if (repairLineBreaks) {
    const std::size_t window = std::min(result.text.size(), kRepairWindow);
    bool hasCrLf = false;
    for (std::size_t i = 0; i < window && !hasCrLf; ++i) hasCrLf = EolLength(result.text, i) == 2;
    if (!hasCrLf) result.text = RepairLineBreaks(result.text);
  }
  return result;
}

}  // namespace scrivo
