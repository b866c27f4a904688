/*
 * Takes the embedded OLE objects out of a PowerPoint binary stream. The top-level records are
 * walked in order. Each ExOleObjStg body is inflated with zlib when its instance is 1, parsed as a
 * compound file, and its root storage handed to OleObjectDocument. A shared byte budget shrinks
 * with each document taken. Objects past maxObjects are only counted, for one warning at the end.
 */
#include "converter/readers/powerpoint/embedded_objects.h"

#include <zlib.h>

#include <algorithm>

#include "converter/core/compound_stream_loader.h"
#include "converter/core/ole_objects.h"
#include "platform/bytes/byte_reader.h"

namespace scrivo {
namespace {

constexpr std::uint16_t kExOleObjStg = 0x1011;

// A compressed object: its size, then a zlib stream; nullopt when the size
// is beyond `budget` or the stream does not inflate to it.
std::optional<std::vector<std::uint8_t>> Inflate(platform::ByteSpan body, std::uint64_t budget) {
  const auto size = platform::U32le(body, 0);
  // The first four body bytes give the inflated size. A size over the budget is refused before any
  // allocation.
  if (!size || *size > budget) return std::nullopt;
  std::vector<std::uint8_t> out(*size);
  uLongf produced = static_cast<uLongf>(out.size());
  const int status = uncompress(out.data(), &produced, body.data() + 4, static_cast<uLong>(body.size() - 4));
  // The output is made exactly the stated size, so a stream that fails to inflate, or inflates to
  // fewer bytes, is rejected.
  if (status != Z_OK || produced != out.size()) return std::nullopt;
  return out;
}

}  // namespace

std::vector<EmbeddedDocument> PowerPointEmbeddedObjects(const InputFile& file, std::uint64_t budget,
                                                        std::size_t maxObjects, std::vector<std::string>& warnings) {
  // The reader's parse and its copy of the stream, when it had to copy it.
  CompoundStreamLoader loader;
  // The view may point into the loader's copy, so the loader must outlive every use of `stream`
  // and `records`.
  const auto stream = loader.StreamView(file, "PowerPoint Document");
  if (!stream) return {};
  std::vector<EmbeddedDocument> found;
  std::size_t leftOut = 0;
  // The object storages are records at the top level of the stream.
  const platform::ByteSpan records(*stream);
  for (std::size_t at = 0; at + 8 <= records.size();) {
    // A header is 16 bits of version and instance (instance in the top 12), 16 bits of type and 32
    // bits of length. The walk ends at a body running past the stream.
    const std::uint16_t instance = static_cast<std::uint16_t>(*platform::U16le(records, at) >> 4);
    const std::uint16_t type = *platform::U16le(records, at + 2);
    const std::uint32_t length = *platform::U32le(records, at + 4);
    const auto body = platform::Slice(records, at + 8, length);
    if (!body) break;
    at += 8 + std::size_t{length};
    if (type != kExOleObjStg) continue;
    if (found.size() >= maxObjects) {
      ++leftOut;
      continue;
    }
    // Numbers follow found.size(). Damaged objects take a number, but objects OleObjectDocument
    // yields nothing for do not, so the next object reuses that number.
    const std::string base = "object-" + std::to_string(found.size() + 1);
    std::optional<std::vector<std::uint8_t>> storage =
        instance == 1 ? Inflate(*body, budget) : std::vector<std::uint8_t>(body->begin(), body->end());
    std::optional<platform::CompoundFile> object;
    if (storage) object = platform::CompoundFile::Parse(*storage);
    if (!object) {
      EmbeddedDocument damaged;
      damaged.name = base;
      damaged.error = "damaged: the object's storage cannot be read";
      warnings.push_back("embedded object not taken out: " + base);
      found.push_back(std::move(damaged));
      continue;
    }
    auto document = OleObjectDocument(*object, platform::CompoundFile::kRootEntry, base, budget);
    if (!document) continue;
    // The budget is floored at zero: with 10 MB and a 4 MB document, later objects get 6 MB.
    budget -= std::min<std::uint64_t>(budget, document->bytes.size());
    found.push_back(std::move(*document));
  }
  if (leftOut > 0) {
    warnings.push_back(std::to_string(leftOut) + " embedded objects left out: a document hands over at most " +
                       std::to_string(maxObjects));
  }
  return found;
}

}  // namespace scrivo
