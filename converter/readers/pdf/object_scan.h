// Finds the objects of a PDF file without its cross-reference data, for files
// whose table is missing or wrong: every "N G obj" header and every "trailer"
// keyword outside stream data. Stream data runs from a "stream" keyword to the
// next "endstream"; a header inside it is data, not an object. One forward pass
// per keyword, linear in the file; at most `maxObjects` object numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace scrivo::pdf {

struct ScannedObject {
  std::int32_t number = 0;
  std::int32_t generation = 0;
  std::size_t offset = 0;  // of the object number
  std::size_t bodyStart = 0;  // just after "obj"
  // The "stream" keyword after the object's dictionary; npos when it has none.
  std::size_t streamKeyword = std::string_view::npos;
};

struct ObjectScan {
  // One per object number, the last header of that number in the file (later
  // updates are appended), in no particular order.
  std::vector<ScannedObject> objects;
  // Just after each "trailer" keyword, in file order (the last ones only).
  std::vector<std::size_t> trailers;
};

ObjectScan ScanObjects(std::string_view text, std::size_t maxObjects);

}  // namespace scrivo::pdf
