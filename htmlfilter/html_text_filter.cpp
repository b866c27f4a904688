#include "htmlfilter/html_text_filter.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "htmlfilter/entity_table.h"

namespace tagshed {
namespace {

// Bytes that end a run of plain text.
constexpr std::array<bool, 256> kTextStops = [] {
  std::array<bool, 256> stops{};
  stops['<'] = stops['&'] = stops['\r'] = stops['\n'] = true;
  return stops;
}();

// First byte at or after `i` that ends a run of plain text, or `size`. Eight
// bytes at a time: a word holds a stop byte when one of its bytes XOR the stop
// is zero, which (w - 0x01..) & ~w & 0x80.. shows exactly.
std::size_t FindTextStop(const char* data, std::size_t i, std::size_t size) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  auto holds = [](std::uint64_t word, unsigned char stop) {
    const std::uint64_t x = word ^ (kOnes * stop);
    return (x - kOnes) & ~x & kHighs;
  };
  while (size - i >= 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    const std::uint64_t found =
        holds(word, '<') | holds(word, '&') | holds(word, '\r') | holds(word, '\n');
    if (found != 0) {
      // A false mark can only sit above a true one, so on a little-endian host
      // the lowest mark is the first stop byte.
      if constexpr (std::endian::native == std::endian::little) {
        return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
      }
      break;
    }
    i += 8;
  }
  while (i < size && !kTextStops[static_cast<unsigned char>(data[i])]) ++i;
  return i;
}

// Bytes that end an entity candidate, and CR, which may start a CR LF pair.
constexpr std::array<bool, 256> kCandidateStops = [] {
  std::array<bool, 256> stops{};
  stops[';'] = stops[' '] = stops['\r'] = stops['\n'] = true;
  return stops;
}();

void WriteByte(char c, std::string& out) {
  if (c == '\n') {
    out += "\r\n";
  } else {
    out += c;
  }
}

}  // namespace

void HtmlTextFilter::Feed(std::string_view input, std::string& out) {
  const char* data = input.data();
  const std::size_t size = input.size();
  std::size_t i = 0;
  if (pending_cr_ && size > 0) {
    pending_cr_ = false;
    if (data[0] == '\n') {
      Process('\n', out);
      i = 1;
    } else {
      Process('\r', out);
    }
  }
  while (i < size) {
    if (state_ == State::kTag) {
      // Line breaks inside a tag are dropped with it, so no CR LF care is needed.
      const void* end = std::memchr(data + i, '>', size - i);
      if (end == nullptr) return;
      i = static_cast<std::size_t>(static_cast<const char*>(end) - data) + 1;
      state_ = State::kText;
      continue;
    }
    const std::size_t start = i;
    if (state_ == State::kText) {
      i = FindTextStop(data, i, size);
      out.append(data + start, i - start);
    } else {
      // Plain candidate bytes in one go; terminators, a CR and the byte that
      // would overflow the candidate go the byte-wise way below.
      const std::size_t room = kMaxCandidate - candidate_.size();
      while (i < size && i - start < room &&
             !kCandidateStops[static_cast<unsigned char>(data[i])]) {
        ++i;
      }
      candidate_.append(data + start, i - start);
    }
    if (i == size) break;
    char c = data[i++];
    if (c == '\r') {
      if (i == size) {
        pending_cr_ = true;
        break;
      }
      if (data[i] == '\n') {
        c = '\n';
        ++i;
      }
    }
    Process(c, out);
  }
}

void HtmlTextFilter::Finish(std::string& out) {
  if (pending_cr_) {
    pending_cr_ = false;
    Process('\r', out);
  }
  if (state_ == State::kEntity) WriteCandidate(out);
  state_ = State::kText;
  candidate_.clear();
}

void HtmlTextFilter::Process(char c, std::string& out) {
  switch (state_) {
    case State::kText:
      if (c == '<') {
        state_ = State::kTag;
      } else if (c == '&') {
        state_ = State::kEntity;
        candidate_.clear();
      } else {
        WriteByte(c, out);
      }
      break;
    case State::kTag:
      if (c == '>') state_ = State::kText;
      break;
    case State::kEntity:
      ProcessEntityByte(c, out);
      break;
  }
}

void HtmlTextFilter::ProcessEntityByte(char c, std::string& out) {
  if (c == ';') {
    candidate_ += ';';
    const std::optional<std::uint8_t> byte = DecodeEntity(candidate_, mode_);
    // The decoded byte is written as it is and never read again.
    out += byte ? static_cast<char>(*byte) : '~';
    state_ = State::kText;
    return;
  }
  if (c == ' ' || c == '\n') {
    // Not an entity: the "&" word and its terminator pass through unchanged.
    WriteCandidate(out);
    WriteByte(c, out);
    state_ = State::kText;
    return;
  }
  if (candidate_.size() == kMaxCandidate) {
    // Too long to be an entity: pass it through like an unterminated word and
    // read this byte as ordinary input again.
    WriteCandidate(out);
    state_ = State::kText;
    Process(c, out);
    return;
  }
  candidate_ += c;
}

void HtmlTextFilter::WriteCandidate(std::string& out) {
  // The candidate never holds a LF (it would have ended it), so no translation.
  out += '&';
  out += candidate_;
  candidate_.clear();
}

}  // namespace tagshed
