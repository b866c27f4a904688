#include "htmlfilter/html_text_filter.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "htmlfilter/entity_table.h"
#include "platform/memory/chunk_writer.h"

namespace tagshed {
namespace {

// The first byte in [p, end) that is one of A, B, C, D, or end. Sixteen bytes
// at a time where the processor compares vectors (every x86-64 does).
template <char A, char B, char C, char D>
const char* FindAnyOf(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi8(A);
  const __m128i b = _mm_set1_epi8(B);
  const __m128i c = _mm_set1_epi8(C);
  const __m128i d = _mm_set1_epi8(D);
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  while (p < end && *p != A && *p != B && *p != C && *p != D) ++p;
  return p;
}

// Bytes that end a run of plain text.
const char* FindTextStop(const char* p, const char* end) {
  return FindAnyOf<'<', '&', '\r', '\n'>(p, end);
}

// Bytes that end an entity candidate, and CR, which may start a CR LF pair.
const char* FindCandidateStop(const char* p, const char* end) {
  return FindAnyOf<';', ' ', '\r', '\n'>(p, end);
}

// The first ">" in [p, end), or null. Tags are short, so an inline scan beats
// a library call for each of them.
const char* FindTagEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i gt = _mm_set1_epi8('>');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, gt)));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  return static_cast<const char*>(std::memchr(p, '>', static_cast<std::size_t>(end - p)));
}

// Text runs longer than this go straight to the output string; shorter ones
// through the chunk writer.
constexpr std::size_t kShortRun = platform::ChunkWriter::kMaxRoom;

void WriteByte(char c, std::string& out) {
  if (c == '\n') {
    out += "\r\n";
  } else {
    out += c;
  }
}

}  // namespace

void HtmlTextFilter::Feed(std::string_view input, std::string& out) {
  const char* p = input.data();
  const char* const end = p + input.size();
  if (pending_cr_ && p < end) {
    pending_cr_ = false;
    if (*p == '\n') {
      Process('\n', out);
      ++p;
    } else {
      Process('\r', out);
    }
  }

  platform::ChunkWriter writer(out);
  char* o = writer.Begin();
  while (p < end) {
    if (state_ == State::kTag) {
      // Line breaks inside a tag are dropped with it, so no CR LF care is needed.
      const char* gt = FindTagEnd(p, end);
      if (gt == nullptr) break;
      p = gt + 1;
      state_ = State::kText;
      continue;
    }
    if (state_ == State::kEntity) {
      // A word cut by the end of a piece, a lone CR inside it or one too long:
      // the byte-wise way, straight into the string.
      writer.Finish(o);
      p = FeedEntity(p, end, out);
      o = writer.Begin();
      continue;
    }

    const char* stop = FindTextStop(p, end);
    const std::size_t run = static_cast<std::size_t>(stop - p);
    if (run <= 16 && end - p >= 16) {
      // One fixed-size copy; the bytes past the run are overwritten later.
      o = writer.Room(o);
      std::memcpy(o, p, 16);
      o += run;
    } else if (run <= kShortRun) {
      o = writer.Room(o);
      std::memcpy(o, p, run);
      o += run;
    } else {
      writer.Finish(o);
      out.append(p, run);
      o = writer.Begin();
    }
    p = stop;
    if (p == end) break;

    switch (*p) {
      case '<': {
        const char* gt = FindTagEnd(p + 1, end);
        if (gt == nullptr) {
          state_ = State::kTag;
          p = end;
        } else {
          p = gt + 1;
        }
        break;
      }
      case '\n':
        o = writer.Room(o);
        *o++ = '\r';
        *o++ = '\n';
        ++p;
        break;
      case '\r':
        if (p + 1 == end) {
          pending_cr_ = true;
          p = end;
        } else if (p[1] == '\n') {
          o = writer.Room(o);
          *o++ = '\r';
          *o++ = '\n';
          p += 2;
        } else {
          o = writer.Room(o);
          *o++ = '\r';
          ++p;
        }
        break;
      default: {  // '&'
        // The usual entity lies whole in this piece and ends in ";", a blank or
        // a line break: decode it from the input without collecting it.
        const char* word = p + 1;
        const char* limit = end - word > static_cast<std::ptrdiff_t>(kMaxCandidate)
                                ? word + kMaxCandidate + 1
                                : end;
        const char* q = FindCandidateStop(word, limit);
        if (q == limit || (*q == '\r' && (q + 1 == end || q[1] != '\n'))) {
          state_ = State::kEntity;
          candidate_.clear();
          p = word;
          break;
        }
        const std::size_t length = static_cast<std::size_t>(q - word);
        o = writer.Room(o);
        if (*q == ';') {
          o = WriteEntity(std::string_view(word, length + 1), mode_, o);
          p = q + 1;
          break;
        }
        // Not an entity: the "&" word and its terminator pass through unchanged.
        if (length + 3 <= platform::ChunkWriter::kMaxRoom) {
          *o++ = '&';
          std::memcpy(o, word, length);
          o += length;
        } else {
          writer.Finish(o);
          out += '&';
          out.append(word, length);
          o = writer.Begin();
        }
        if (*q == ' ') {
          *o++ = ' ';
          p = q + 1;
        } else {
          *o++ = '\r';
          *o++ = '\n';
          p = q + (*q == '\r' ? 2 : 1);
        }
        break;
      }
    }
  }
  writer.Finish(o);
}

const char* HtmlTextFilter::FeedEntity(const char* p, const char* end, std::string& out) {
  while (p < end && state_ == State::kEntity) {
    // Plain candidate bytes in one go; terminators, a CR and the byte that
    // would overflow the candidate go the byte-wise way below.
    const char* start = p;
    const std::size_t room = kMaxCandidate - candidate_.size();
    p = FindCandidateStop(p, end - start > static_cast<std::ptrdiff_t>(room) ? p + room : end);
    candidate_.append(start, static_cast<std::size_t>(p - start));
    if (p == end) break;
    char c = *p++;
    if (c == '\r') {
      if (p == end) {
        pending_cr_ = true;
        break;
      }
      if (*p == '\n') {
        c = '\n';
        ++p;
      }
    }
    Process(c, out);
  }
  return p;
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
    // The decoded text is written as it is and never read again.
    char bytes[kMaxEntityBytes];
    out.append(bytes, static_cast<std::size_t>(WriteEntity(candidate_, mode_, bytes) - bytes));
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
