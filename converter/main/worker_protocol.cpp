/*
 * Turns worker requests and replies into little-endian, length-prefixed byte strings, and reads
 * them back from a buffer that may hold only part of a message. Encoding appends fields through
 * PutU32 and PutU64. Decoding goes through FieldReader, whose cursor moves forward only past
 * fields that are wholly present, so a false result means that more bytes are needed. Reply
 * decoding checks every length and count against kMaxReplyBytes before it allocates, and reports a
 * value over that limit, or an unknown status byte, through `malformed`.
 */
#include "converter/main/worker_protocol.h"

#include <algorithm>
#include <cstdint>

namespace scrivo {
namespace {

void PutU32(std::string& out, std::uint32_t v) {
  // Least significant byte first: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads fields in order from a buffer that may end early.
class FieldReader {
 public:
  explicit FieldReader(std::string_view buffer) : buffer_(buffer) {}
  bool Uint(std::size_t width, std::uint64_t& v) {
    // at_ never passes buffer_.size(), so this subtraction cannot wrap.
    if (buffer_.size() - at_ < width) return false;
    v = 0;
    // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended into the
    // high bits.
    for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t{static_cast<unsigned char>(buffer_[at_ + i])} << (8 * i);
    at_ += width;
    return true;
  }
  // A length-prefixed string; `tooLong` when the length is beyond the limit.
  bool Bytes(std::size_t width, std::string& out, bool& tooLong) {
    std::uint64_t n = 0;
    if (!Uint(width, n)) return false;
    // The limit is checked before the data's presence, so an oversized length is reported even
    // while the buffer is still short.
    if (n > kMaxReplyBytes) {
      tooLong = true;
      return false;
    }
    // The length prefix has already been consumed; each decode builds a fresh reader over the
    // whole buffer, so an incomplete field is simply read again later.
    if (buffer_.size() - at_ < n) return false;
    out.assign(buffer_.substr(at_, static_cast<std::size_t>(n)));
    at_ += static_cast<std::size_t>(n);
    return true;
  }
  std::size_t Used() const { return at_; }

 private:
  std::string_view buffer_;
  std::size_t at_ = 0;
};

}  // namespace

std::string EncodeRequest(const WorkerRequest& request) {
  std::string out;
  out += static_cast<char>(request.mode);
  PutU32(out, static_cast<std::uint32_t>(request.path.size()));
  out += request.path;
  return out;
}

std::optional<WorkerRequest> DecodeRequest(std::string_view buffer, std::size_t& used) {
  FieldReader reader(buffer);
  std::uint64_t mode = 0;
  WorkerRequest request;
  bool tooLong = false;
  // tooLong is not looked at here: a path over the limit gives nullopt just as an incomplete
  // request does.
  if (!reader.Uint(1, mode) || !reader.Bytes(4, request.path, tooLong)) return std::nullopt;
  // The mode byte is stored directly as the OutputMode value; only 's', 'e', 'j' and 'u' are
  // accepted.
  switch (static_cast<char>(mode)) {
    case 's': case 'e': case 'j': case 'u':
      request.mode = static_cast<OutputMode>(mode);
      break;
    default:
      return std::nullopt;
  }
  // used is set only on success, so the caller can drop exactly the bytes this request took.
  used = reader.Used();
  return request;
}

namespace {

void EncodeText(std::string& out, const PreparedText& prepared) {
  // Status 0 failed, 1 converted, 2 converted in part; partial counts only for a converted text.
  out += static_cast<char>(prepared.converted ? (prepared.partial ? 2 : 1) : 0);
  PutU32(out, static_cast<std::uint32_t>(prepared.format.size()));
  out += prepared.format;
  PutU32(out, static_cast<std::uint32_t>(prepared.error.size()));
  out += prepared.error;
  PutU32(out, static_cast<std::uint32_t>(prepared.warnings.size()));
  for (const std::string& warning : prepared.warnings) {
    PutU32(out, static_cast<std::uint32_t>(warning.size()));
    out += warning;
  }
  PutU32(out, static_cast<std::uint32_t>(prepared.metadataJson.size()));
  out += prepared.metadataJson;
  PutU64(out, prepared.inputBytes);
  PutU64(out, prepared.bytes.size());
  out += prepared.bytes;
}

}  // namespace

std::string EncodeReply(const PreparedText& prepared) {
  std::string out;
  // Only a capacity hint: the string still grows if the estimate falls short.
  out.reserve(TextBytes(prepared) + prepared.format.size() + prepared.error.size() + 32);
  EncodeText(out, prepared);
  // The documents inside it: path, container, depth, time, then each as above.
  PutU32(out, static_cast<std::uint32_t>(prepared.members.size()));
  for (const PreparedText& member : prepared.members) {
    PutU32(out, static_cast<std::uint32_t>(member.path.size()));
    out += member.path;
    PutU32(out, static_cast<std::uint32_t>(member.container.size()));
    out += member.container;
    PutU32(out, static_cast<std::uint32_t>(member.depth));
    // Time travels as whole microseconds: 1.5 s is sent as 1500000.
    PutU64(out, static_cast<std::uint64_t>(member.seconds * 1e6));
    EncodeText(out, member);
  }
  return out;
}

namespace {

// One text as EncodeText wrote it; false while incomplete or when broken
// (`tooLong`, `malformed`).
bool DecodeText(FieldReader& reader, PreparedText& prepared, bool& tooLong, bool& malformed) {
  std::uint64_t ok = 0;
  std::uint64_t warnings = 0;
  bool whole = reader.Uint(1, ok) && reader.Bytes(4, prepared.format, tooLong) &&
               reader.Bytes(4, prepared.error, tooLong) && reader.Uint(4, warnings);
  // Each warning takes at least its length's four bytes: a count beyond what
  // the buffer could hold is a broken worker, not a reason to allocate.
  if (whole && warnings > kMaxReplyBytes / 4) tooLong = true;
  // Stops at the first warning that is not yet wholly in the buffer, leaving whole false.
  for (std::uint64_t i = 0; whole && !tooLong && i < warnings; ++i) {
    std::string warning;
    whole = reader.Bytes(4, warning, tooLong);
    if (whole) prepared.warnings.push_back(std::move(warning));
  }
  whole = whole && !tooLong && reader.Bytes(4, prepared.metadataJson, tooLong) &&
          reader.Uint(8, prepared.inputBytes) && reader.Bytes(8, prepared.bytes, tooLong);
  // An out-of-range status counts as malformed only once the whole text has arrived, so a partial
  // reply still reads as incomplete.
  if (whole && ok > 2) malformed = true;
  prepared.converted = ok != 0;
  prepared.partial = ok == 2;
  return whole && !tooLong && !malformed;
}

}  // namespace

std::optional<PreparedText> DecodeReply(std::string_view buffer, bool& malformed) {
  FieldReader reader(buffer);
  PreparedText prepared;
  bool tooLong = false;
  malformed = false;
  std::uint64_t members = 0;
  bool whole = DecodeText(reader, prepared, tooLong, malformed) && reader.Uint(4, members);
  // A member takes at least its fixed fields: more than the buffer could
  // hold is a broken worker.
  if (whole && members > kMaxReplyBytes / 64) tooLong = true;
  for (std::uint64_t i = 0; whole && !tooLong && !malformed && i < members; ++i) {
    PreparedText member;
    std::uint64_t depth = 0;
    std::uint64_t micros = 0;
    whole = reader.Bytes(4, member.path, tooLong) && reader.Bytes(4, member.container, tooLong) &&
            reader.Uint(4, depth) && reader.Uint(8, micros) && DecodeText(reader, member, tooLong, malformed);
    // Depth is capped at 1000 before it is narrowed to int.
    member.depth = static_cast<int>(std::min<std::uint64_t>(depth, 1000));
    // 1500000 microseconds becomes 1.5 seconds again.
    member.seconds = static_cast<double>(micros) / 1e6;
    if (whole) prepared.members.push_back(std::move(member));
  }
  // A length over the limit is folded into malformed, so the caller sees one flag for a broken
  // worker.
  malformed = malformed || tooLong;
  if (!whole || malformed) return std::nullopt;
  return prepared;
}

}  // namespace scrivo
