// OLE objects: what one storage of a compound file holds, as a document of
// its own for the driver to read. Word keeps its objects in ObjectPool,
// Excel in MBD storages, PowerPoint in ExOleObjStg records, Office 2007
// packages in embeddings/oleObject*.bin; each is such a storage.
//
//   "Package" stream        an Office 2007 document (docx, xlsx, pptx)
//   "\x01Ole10Native"       a file packed by the Packager, with its name
//   "CONTENTS"              a PDF object
//   Word, Excel, PowerPoint streams   the storage copied into a compound
//                           file of its own (.doc, .xls, .ppt)
//
// Objects that hold no document (pictures, equations, charts of the host)
// give nullopt; a document whose bytes cannot be taken out, or pass the
// budget, comes back with an error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/read_result.h"
#include "platform/cfb/compound_file.h"

namespace scrivo {

std::optional<EmbeddedDocument> OleObjectDocument(const platform::CompoundFile& file, std::uint32_t storage,
                                                  std::string_view baseName, std::uint64_t budget);

// The documents of the storages directly inside `parent` whose names pass
// `isObject`, at most `maxObjects` (a warning counts the rest), within
// `budget` bytes together.
std::vector<EmbeddedDocument> OleObjectsIn(const platform::CompoundFile& file, std::uint32_t parent,
                                           bool (*isObject)(std::u16string_view name), std::uint64_t budget,
                                           std::size_t maxObjects, std::vector<std::string>& warnings);

// The extension an Office 2007 package's parts call for: "docx", "xlsx",
// "pptx", or "zip" when none of them.
std::string_view OfficePackageExtension(std::span<const std::uint8_t> zip);

}  // namespace scrivo
