#include "converter/readers/word/word_character_runs.h"

#include <algorithm>
#include <string>

#include "converter/readers/word/word_sprms.h"
#include "platform/bytes/byte_reader.h"
#include "platform/unicode/symbol_font.h"

namespace scrivo::word {
namespace {

using platform::ByteSpan;

constexpr std::size_t kFkpBytes = 512;
constexpr std::uint16_t kSprmDeleted = 0x0800;    // sprmCFRMarkDel
constexpr std::uint16_t kSprmHidden = 0x083C;     // sprmCFVanish
constexpr std::uint16_t kSprmSymbol = 0x6A09;     // sprmCSymbol: font index, character
constexpr std::uint16_t kSprmAsciiFont = 0x4A4F;  // sprmCRgFtc0
// A font table entry: its size, then 39 bytes of font data before the name.
constexpr std::size_t kFontNameOffset = 40;

// A toggle's operand: 1 on, 0x81 the opposite of the style's (which is off
// without a style that says otherwise); 0 and 0x80 off.
bool ToggleOn(ByteSpan operand) {
  return !operand.empty() && (operand[0] == 1 || operand[0] == 0x81);
}

bool IsSymbolFontAt(const std::vector<bool>& fonts, std::uint16_t index) {
  return index < fonts.size() && fonts[index];
}

// The run properties of one CHPX, or nullopt when they change nothing here.
std::optional<CharacterRun> RunOf(ByteSpan grpprl, const std::vector<bool>& fonts) {
  CharacterRun run;
  ForEachSprm(grpprl, [&](std::uint16_t sprm, ByteSpan operand) {
    if (sprm == kSprmDeleted || sprm == kSprmHidden) {
      if (ToggleOn(operand)) run.dropped = true;
    } else if (sprm == kSprmSymbol && operand.size() == 4) {
      const std::uint16_t font = *platform::U16le(operand, 0);
      const std::uint16_t code = *platform::U16le(operand, 2);
      run.symbol =
          platform::unicode::SymbolCharacter(IsSymbolFontAt(fonts, font) ? "Symbol" : "", code);
      if (run.symbol < 0x20) run.symbol = 0;
    } else if (sprm == kSprmAsciiFont && operand.size() == 2) {
      run.symbolFont = IsSymbolFontAt(fonts, *platform::U16le(operand, 0));
    }
  });
  if (!run.dropped && run.symbol == 0 && !run.symbolFont) return std::nullopt;
  return run;
}

// Appends the runs of one CHPX page that change the text.
void ReadPage(ByteSpan page, const std::vector<bool>& fonts, std::vector<CharacterRun>& runs) {
  const std::size_t count = page[kFkpBytes - 1];
  const std::size_t rgbAt = 4 * (count + 1);
  if (rgbAt + count > kFkpBytes - 1) return;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t chpxAt = 2 * std::size_t{page[rgbAt + i]};
    if (chpxAt == 0 || chpxAt >= kFkpBytes - 1) continue;  // default properties
    const auto grpprl = platform::Slice(page.first(kFkpBytes - 1), chpxAt + 1, page[chpxAt]);
    if (!grpprl) continue;
    auto run = RunOf(*grpprl, fonts);
    if (!run) continue;
    run->start = *platform::U32le(page, 4 * i);
    run->end = *platform::U32le(page, 4 * (i + 1));
    if (run->start < run->end) runs.push_back(*run);
  }
}

}  // namespace

std::vector<bool> SymbolFonts(ByteSpan table, std::uint32_t fcSttbfFfn, std::uint32_t lcbSttbfFfn) {
  std::vector<bool> fonts;
  const auto sttb = platform::Slice(table, fcSttbfFfn, lcbSttbfFfn);
  if (!sttb || sttb->size() < 4) return fonts;
  const std::uint16_t count = *platform::U16le(*sttb, 0);
  std::size_t at = 4;
  for (std::uint16_t i = 0; i < count && at < sttb->size(); ++i) {
    const std::size_t size = (*sttb)[at];
    const auto entry = platform::Slice(*sttb, at + 1, size);
    at += 1 + size;
    if (!entry || entry->size() < kFontNameOffset) {
      fonts.push_back(false);
      continue;
    }
    // The name, UTF-16 up to its NUL; only "Symbol" (ASCII) matters here.
    std::string name;
    for (std::size_t k = kFontNameOffset - 1; k + 1 < entry->size() && name.size() < 32; k += 2) {
      const std::uint16_t unit = *platform::U16le(*entry, k);
      if (unit == 0) break;
      name += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    fonts.push_back(platform::unicode::IsSymbolFont(name));
  }
  return fonts;
}

std::vector<CharacterRun> CharacterRuns(ByteSpan stream, ByteSpan table,
                                        std::uint32_t fcPlcfBteChpx, std::uint32_t lcbPlcfBteChpx,
                                        const std::vector<bool>& fonts) {
  std::vector<CharacterRun> runs;
  const auto plc = platform::Slice(table, fcPlcfBteChpx, lcbPlcfBteChpx);
  if (!plc || plc->size() < 4) return runs;
  const std::size_t pages = (plc->size() - 4) / 8;
  // Each page is read once, so that a list naming one page over and over
  // costs no more than the stream holds.
  std::vector<bool> seen(stream.size() / kFkpBytes + 1);
  for (std::size_t i = 0; i < pages; ++i) {
    const std::uint32_t pn = *platform::U32le(*plc, 4 * (pages + 1) + 4 * i) & 0x3FFFFF;
    const auto page = platform::Slice(stream, std::size_t{pn} * kFkpBytes, kFkpBytes);
    if (!page || seen[pn]) continue;
    seen[pn] = true;
    ReadPage(*page, fonts, runs);
  }
  std::sort(runs.begin(), runs.end(),
            [](const CharacterRun& a, const CharacterRun& b) { return a.start < b.start; });
  // Overlapping runs (which no writer makes) are cut where the earlier ends.
  std::vector<CharacterRun> kept;
  kept.reserve(runs.size());
  for (CharacterRun run : runs) {
    if (!kept.empty() && run.start < kept.back().end) run.start = kept.back().end;
    if (run.start < run.end) kept.push_back(run);
  }
  return kept;
}

}  // namespace scrivo::word
