#include "converter/readers/pdf/object_scan.h"

#include <utility>

#include "converter/readers/pdf/tokens.h"

namespace scrivo::pdf {
namespace {

constexpr std::size_t npos = std::string_view::npos;
// Trailers kept: only the newest ones can matter.
constexpr std::size_t kTrailersKept = 256;
// Digits of an object or generation number; longer runs are no header.
constexpr std::size_t kMaxNumberDigits = 10;

unsigned char ByteAt(std::string_view text, std::size_t at) {
  return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
}

// `word` at `at` stands alone: no word character right before or after it.
bool IsKeywordAt(std::string_view text, std::size_t at, std::size_t length) {
  return (at == 0 || !IsRegular(ByteAt(text, at - 1))) && !IsRegular(ByteAt(text, at + length));
}

// Stream data: from each "stream" keyword to the next "endstream".
std::vector<std::pair<std::size_t, std::size_t>> FindStreamData(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t p = 0;
  while (true) {
    const std::size_t s = text.find("stream", p);
    if (s == npos) break;
    // "endstream" outside any stream data, or part of a longer word.
    if (!IsKeywordAt(text, s, 6)) {
      p = s + 6;
      continue;
    }
    const std::size_t e = text.find("endstream", s + 6);
    if (e == npos) break;  // no later stream ends either
    ranges.emplace_back(s, e);
    p = e + 9;
  }
  return ranges;
}

// Walks back from `at` over white space; the count passed.
std::size_t SpacesBefore(std::string_view text, std::size_t& at) {
  std::size_t n = 0;
  while (at > 0 && IsSpace(ByteAt(text, at - 1))) {
    --at;
    ++n;
  }
  return n;
}

// Walks back from `at` over at most kMaxNumberDigits + 1 digits; the count passed.
std::size_t DigitsBefore(std::string_view text, std::size_t& at) {
  std::size_t n = 0;
  while (at > 0 && IsDigit(ByteAt(text, at - 1)) && n <= kMaxNumberDigits) {
    --at;
    ++n;
  }
  return n;
}

// The header "N G obj" whose keyword starts at `keyword`, if it is one.
bool ReadHeaderBefore(std::string_view text, std::size_t keyword, ScannedObject& out) {
  if (IsRegular(ByteAt(text, keyword + 3))) return false;  // "object
  std::size_t at = keyword;
  if (SpacesBefore(text, at) == 0) return false;
  const std::size_t generationEnd = at;
  const std::size_t generationDigits = DigitsBefore(text, at);
  if (generationDigits == 0 || generationDigits > kMaxNumberDigits) return false;
  const std::size_t generationStart = at;
  if (SpacesBefore(text, at) == 0) return false;
  const std::size_t numberEnd = at;
  const std::size_t numberDigits = DigitsBefore(text, at);
  if (numberDigits == 0 || numberDigits > kMaxNumberDigits) return false;
  if (at > 0 && IsRegular(ByteAt(text, at - 1))) return false;  // "x12 0 obj", "1.5 0 obj"
  out.number = AtoiSaturated(text.substr(at, numberEnd - at));
  out.generation = AtoiSaturated(text.substr(generationStart, generationEnd - generationStart));
  out.offset = at;
  out.bodyStart = keyword + 3;
  out.streamKeyword = npos;
  return true;
}

}  // namespace

ObjectScan ScanObjects(std::string_view text, std::size_t maxObjects) {
  ObjectScan scan;
  const auto ranges = FindStreamData(text);
  // Where each object number's record is in scan.objects (+1; 0 = none yet).
  std::vector<std::uint32_t> slotOf;
  // The header last recorded, waiting to own the stream that follows it.
  std::size_t pending = npos;
  std::size_t r = 0;
  const auto passRange = [&] {
    if (pending != npos && scan.objects[pending].offset < ranges[r].first) {
      scan.objects[pending].streamKeyword = ranges[r].first;
    }
    pending = npos;
    ++r;
  };

  for (std::size_t p = 0;;) {
    const std::size_t q = text.find("obj", p);
    if (q == npos) break;
    p = q + 3;
    while (r < ranges.size() && ranges[r].second <= q) passRange();
    if (r < ranges.size() && ranges[r].first <= q) {
      p = ranges[r].second;  // inside stream data
      continue;
    }
    ScannedObject header;
    if (!ReadHeaderBefore(text, q, header) || header.number < 0 ||
        static_cast<std::size_t>(header.number) >= maxObjects) {
      continue;
    }
    const auto number = static_cast<std::size_t>(header.number);
    if (number >= slotOf.size()) slotOf.resize(number + 1, 0);
    if (slotOf[number] == 0) {
      scan.objects.push_back(header);
      slotOf[number] = static_cast<std::uint32_t>(scan.objects.size());
    } else {
      scan.objects[slotOf[number] - 1] = header;  // a later definition replaces it
    }
    pending = slotOf[number] - 1;
  }
  if (r < ranges.size()) passRange();

  r = 0;
  for (std::size_t p = 0;;) {
    const std::size_t q = text.find("trailer", p);
    if (q == npos) break;
    p = q + 7;
    while (r < ranges.size() && ranges[r].second <= q) ++r;
    if (r < ranges.size() && ranges[r].first <= q) {
      p = ranges[r].second;
      continue;
    }
    if (!IsKeywordAt(text, q, 7)) continue;
    if (scan.trailers.size() == 2 * kTrailersKept) {
      scan.trailers.erase(scan.trailers.begin(), scan.trailers.begin() + kTrailersKept);
    }
    scan.trailers.push_back(q + 7);
  }
  return scan;
}

}  // namespace scrivo::pdf
