/*
 * Gathers a workbook's embedded objects by handing its root storages, filtered by name, to
 * OleObjectsIn.
 */
#include "converter/readers/excel/embedded_objects.h"

#include "converter/core/ole_objects.h"

namespace scrivo {

std::vector<EmbeddedDocument> ExcelEmbeddedObjects(const InputFile& file, std::uint64_t budget,
                                                   std::size_t maxObjects, std::vector<std::string>& warnings) {
  const platform::CompoundFile* compound = file.Compound();
  if (!compound) return {};
  // Eleven characters beginning with MBD, as "MBD" plus eight digits; the digits themselves are
  // not checked.
  return OleObjectsIn(
      *compound, platform::CompoundFile::kRootEntry,
      [](std::u16string_view name) { return name.size() == 11 && name.starts_with(u"MBD"); }, budget, maxObjects,
      warnings);
}

}  // namespace scrivo
