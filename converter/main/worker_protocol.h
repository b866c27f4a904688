// What scrivo and its isolated workers say to each other over a pipe pair.
// Request: the output mode (one byte), the path's length (u32, little-endian)
// and the path. Reply: status (one byte: 0 failed, 1 converted, 2 converted
// in part), format and error (u32 length + bytes each), the warnings (u32
// count, then u32 length + bytes each), the metadata as a JSON object (u32
// length + bytes), the input size (u64) and the text (u64 length + bytes);
// then the documents inside it (u32 count), each its path and its
// container's (u32 length + bytes each), its depth (u32), its time in
// microseconds (u64) and its outcome as above.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "converter/main/driver.h"

namespace scrivo {

// Replies above this are taken as a broken worker, not allocated.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{1} << 31;

struct WorkerRequest {
  OutputMode mode = OutputMode::kUtf8;
  std::string path;
};

std::string EncodeRequest(const WorkerRequest& request);
// A whole request at the start of `buffer`: it and the bytes it took.
std::optional<WorkerRequest> DecodeRequest(std::string_view buffer, std::size_t& used);

std::string EncodeReply(const PreparedText& prepared);
// A whole reply at the start of `buffer`, or nullopt while it is incomplete;
// `malformed` is set for one no worker writes (a length beyond the limit).
std::optional<PreparedText> DecodeReply(std::string_view buffer, bool& malformed);

}  // namespace scrivo
