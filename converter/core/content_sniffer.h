// What a document is by its bytes, for files whose extension says nothing or
// says wrong: compound files by their streams, PDF and RTF by their
// signatures, zip packages by their content-type list or their "mimetype"
// entry, and HTML by its opening tag.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bytes/byte_reader.h"

namespace scrivo {

enum class ContentKind : std::uint8_t {
  kUnknown,
  kWordCompound,        // compound file with a "WordDocument" stream
  kExcelCompound,       // "Workbook" or "Book"
  kPowerPointCompound,  // "PowerPoint Document"
  kIchitaroCompound,    // "DocumentText"
  kPdf,
  kRtf,
  kOfficeOpenXml,  // zip with [Content_Types].xml, or its encrypted compound form
  kOpenDocument,   // zip whose mimetype is an OpenDocument type
  kEpub,           // zip whose mimetype is application/epub+zip
  kHtml,
  kImage,          // JPEG, PNG, TIFF, BMP, GIF, WebP: scanned pages for OCR
};

ContentKind RecogniseContent(platform::ByteSpan bytes);

// The reader row that reads a kind ("Word", "PDF", ...), empty for kUnknown
// and kHtml; and the extension whose options apply to it in that row.
struct ContentRow {
  std::string_view row;
  std::string_view extension;
};
ContentRow RowForContent(ContentKind kind);

}  // namespace scrivo
