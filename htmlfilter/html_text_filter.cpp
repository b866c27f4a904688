#include "htmlfilter/html_text_filter.h"

#include <array>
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
    if (state_ == State::kText) {
      const std::size_t start = i;
      while (i < size && !kTextStops[static_cast<unsigned char>(data[i])]) ++i;
      out.append(data + start, i - start);
      if (i == size) break;
    } else if (state_ == State::kTag) {
      // Line breaks inside a tag are dropped with it, so no CR LF care is needed.
      const void* end = std::memchr(data + i, '>', size - i);
      if (end == nullptr) return;
      i = static_cast<std::size_t>(static_cast<const char*>(end) - data) + 1;
      state_ = State::kText;
      continue;
    }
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
