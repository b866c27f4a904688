/*
 * Gets named streams out of an input file's compound document. StreamView first tries to view a
 * stream in place, then uses a copy already kept by the file, and last reads a new copy and hands
 * it to the file to keep. Every copy that is read is charged against budget_, and every stream
 * must stay within the per-stream limit. error_ holds the reason for the last failure.
 */
#include "converter/core/compound_stream_loader.h"

#include "converter/core/limits.h"
#include "platform/cp932/cp932.h"

namespace scrivo {

bool CompoundStreamLoader::Parse(const InputFile& file) {
  // Each call asks the file for its compound document again and clears the previous error.
  error_.clear();
  compound_ = file.Compound(&error_);
  return compound_ != nullptr;
}

std::optional<std::span<const std::uint8_t>> CompoundStreamLoader::StreamInPlace(const InputFile& file,
                                                                                 std::string_view name) {
  if (!Parse(file)) return std::nullopt;
  const auto stream = compound_->StreamInPlace(platform::cp932::ToUtf16(name));
  // An in-place stream over the limit is refused without setting error_, and views never count
  // against budget_.
  if (!stream || stream->size() > limits::kMaxStreamBytes) return std::nullopt;
  return stream;
}

std::optional<std::span<const std::uint8_t>> CompoundStreamLoader::StreamView(const InputFile& file,
                                                                              std::string_view name) {
  // The lookup order avoids a copy whenever possible: an in-place view first, then a copy the file
  // already kept, and only then a new read.
  if (const auto inPlace = StreamInPlace(file, name)) return inPlace;
  std::u16string key = platform::cp932::ToUtf16(name);
  if (const std::vector<std::uint8_t>* kept = file.KeptStream(key)) return *kept;
  auto copy = ReadStream(file, name);
  if (!copy) return std::nullopt;
  return file.KeepStream(std::move(key), std::move(*copy));
}

std::optional<std::vector<std::uint8_t>> CompoundStreamLoader::ReadStream(const InputFile& file,
                                                                          std::string_view name) {
  if (!Parse(file)) return std::nullopt;
  auto stream = compound_->ReadStream(platform::cp932::ToUtf16(name), &error_);
  if (stream && stream->size() > limits::kMaxStreamBytes) {
    error_ = "stream larger than the limit";
    return std::nullopt;
  }
  // The budget is shared by all copies. With 100 bytes left, a 60-byte stream leaves 40, and a
  // following 50-byte stream is refused.
  if (stream && stream->size() > budget_) {
    error_ = "the document's streams together pass the memory limit";
    return std::nullopt;
  }
  if (stream) budget_ -= stream->size();
  return stream;
}

}  // namespace scrivo
