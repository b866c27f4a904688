// Throughput of the Shift_JIS converters on a mixed Japanese text.
#include <benchmark/benchmark.h>

#include <string>

#include "converter/encoding/japanese_encodings.h"
#include "platform/cp932/cp932.h"

namespace {

// Appends whole copies of the unit until the size reaches `bytes`, so the text can overshoot by
// less than one unit, and a request of 0 gives an empty string.
std::string MixedText(std::size_t bytes) {
  // 日本語のテキスト ｶﾅ ASCII, repeated.
  const std::string unit = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67 \xB6\xC5 ASCII text\r\n";
  std::string text;
  while (text.size() < bytes) text += unit;
  return text;
}

const std::string& Text() {
  // Built once, on first use, at 4 << 20 = 4194304 bytes, and shared by every benchmark, so all of
  // them convert the same input.
  static const std::string text = MixedText(4 << 20);
  return text;
}

scrivo::encoding::Bytes AsBytes(const std::string& s) {
  // The reinterpret_cast only retypes the char data as uint8_t; the size stays in bytes.
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void BM_ToEuc(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scrivo::encoding::ToEuc(Text()));
  // Iterations times the input size lets the report show bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
void BM_ToJis(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scrivo::encoding::ToJis(Text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
void BM_ToUtf8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::cp932::ToUtf8(Text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
void BM_DetectAndDecodeEuc(benchmark::State& state) {
  // Converted before the timed loop, so only detection and decoding are measured; the rate counts
  // EUC bytes, which need not match the Shift_JIS size used by the other benchmarks.
  const std::string euc = scrivo::encoding::ToEuc(Text());
  for (auto _ : state) {
    benchmark::DoNotOptimize(scrivo::encoding::DetectEncoding(AsBytes(euc)));
    benchmark::DoNotOptimize(scrivo::encoding::EucToSjis(AsBytes(euc)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * euc.size()));
}
void BM_DetectAndDecodeUtf8(benchmark::State& state) {
  // Same pattern for UTF-8: the input is prepared outside the loop and the rate counts UTF-8
  // bytes.
  const std::string utf8 = platform::cp932::ToUtf8(Text());
  for (auto _ : state) {
    benchmark::DoNotOptimize(scrivo::encoding::DetectEncoding(AsBytes(utf8)));
    benchmark::DoNotOptimize(scrivo::encoding::Utf8ToSjis(AsBytes(utf8)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * utf8.size()));
}

BENCHMARK(BM_ToEuc);
BENCHMARK(BM_ToJis);
BENCHMARK(BM_ToUtf8);
BENCHMARK(BM_DetectAndDecodeEuc);
BENCHMARK(BM_DetectAndDecodeUtf8);

}  // namespace
