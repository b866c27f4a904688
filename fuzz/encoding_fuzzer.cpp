// Detection and every decoder/encoder on arbitrary bytes, plus the whole
// plain-text path of the converter. The first byte also picks one stage of the
// Unicode path to run on the bytes after it: the plain-text reader preferring
// UTF-8, the repair of invalid UTF-8, UTF-16 to UTF-8, or the output stage
// (text handed over as Shift_JIS or UTF-8, written in every output encoding).
// Whatever is meant to be UTF-8 must be valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "converter/core/plain_text_reader.h"
#include "converter/encoding/japanese_encodings.h"
#include "converter/main/driver.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"

namespace {

void RequireUtf8(std::string_view text) {
  if (!platform::unicode::IsValidUtf8(text)) std::abort();
}

void UnicodeStage(std::uint8_t select, std::span<const std::uint8_t> bytes) {
  namespace enc = scrivo::encoding;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (select % 4) {
    case 0: {
      const auto file = scrivo::InputFile::FromBytes("fuzz.txt", {bytes.begin(), bytes.end()});
      for (int code = 0; code <= 5; ++code) {
        const auto plain = scrivo::ReadPlainText(file, code, select & 4 ? 1 : 0, scrivo::TextEncoding::kUtf8);
        if (plain.textEncoding == scrivo::TextEncoding::kUtf8) RequireUtf8(plain.text);
      }
      break;
    }
    case 1: {
      const std::string repaired = platform::unicode::RepairUtf8(std::string(text));
      RequireUtf8(repaired);
      if (platform::unicode::RepairUtf8(repaired) != repaired) std::abort();
      if (platform::unicode::IsValidUtf8(text) && repaired != text) std::abort();
      (void)enc::Utf8ToSjis(bytes);
      break;
    }
    case 2: {
      std::u16string units;
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
      }
      std::string out;
      platform::unicode::AppendUtf16AsUtf8(out, units);
      RequireUtf8(out);
      break;
    }
    default: {
      const auto handed = select & 4 ? scrivo::TextEncoding::kUtf8 : scrivo::TextEncoding::kShiftJis;
      for (const auto mode : {scrivo::OutputMode::kShiftJis, scrivo::OutputMode::kEuc, scrivo::OutputMode::kJis,
                              scrivo::OutputMode::kUtf8}) {
        const std::string out = scrivo::EncodeOutput(scrivo::DocumentText{std::string(text), handed}, mode);
        if (mode == scrivo::OutputMode::kUtf8) RequireUtf8(out);
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace enc = scrivo::encoding;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)enc::DetectEncoding(bytes);
  (void)enc::JisToSjis(bytes);
  (void)enc::EucToSjis(bytes);
  (void)enc::Utf8ToUtf16(bytes);
  (void)enc::ToEuc(text);
  (void)enc::ToJis(text);
  (void)platform::cp932::ToUtf8(text);
  const auto file = scrivo::InputFile::FromBytes("fuzz.txt", {data, data + size});
  for (int code = 0; code <= 5; ++code) (void)scrivo::ReadPlainText(file, code, 1);
  if (size > 0) UnicodeStage(data[0], bytes.subspan(1));
  return 0;
}
