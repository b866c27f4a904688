/*
 * Collects the embedded OLE objects under the compound file's root ObjectPool storage, accepting
 * every entry name; input with no compound file or no pool yields an empty list.
 */
#include "converter/readers/word/embedded_objects.h"

#include "converter/core/ole_objects.h"

namespace scrivo {

std::vector<EmbeddedDocument> WordEmbeddedObjects(const InputFile& file, std::uint64_t budget,
                                                  std::size_t maxObjects, std::vector<std::string>& warnings) {
  const platform::CompoundFile* compound = file.Compound();
  if (!compound) return {};
  const auto pool = compound->FindChild(platform::CompoundFile::kRootEntry, u"ObjectPool");
  if (!pool) return {};
  return OleObjectsIn(*compound, *pool, [](std::u16string_view) { return true; }, budget, maxObjects, warnings);
}

}  // namespace scrivo
