#include "converter/core/compound_stream_loader.h"

#include "converter/core/limits.h"
#include "platform/cp932/cp932.h"

namespace scrivo {

std::optional<std::vector<std::uint8_t>> CompoundStreamLoader::ReadStream(const InputFile& file,
                                                                          std::string_view name) {
  error_.clear();
  const auto bytes = file.Bytes();
  if (!compound_ || parsedData_ != bytes.data() || parsedSize_ != bytes.size()) {
    parsedData_ = bytes.data();
    parsedSize_ = bytes.size();
    compound_ = platform::CompoundFile::Parse(bytes, &error_);
  }
  if (!compound_) {
    if (error_.empty()) error_ = "not a compound file";
    return std::nullopt;
  }
  auto stream = compound_->ReadStream(platform::cp932::ToUtf16(name), &error_);
  if (stream && stream->size() > limits::kMaxStreamBytes) {
    error_ = "stream larger than the limit";
    return std::nullopt;
  }
  if (stream && stream->size() > budget_) {
    error_ = "the document's streams together pass the memory limit";
    return std::nullopt;
  }
  if (stream) budget_ -= stream->size();
  return stream;
}

}  // namespace scrivo
