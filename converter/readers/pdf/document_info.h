// What a PDF says about itself: the document information dictionary (/Info)
// and the catalog's XMP metadata packet, which wins where both state a field
// (it is the newer record, and what editors update), and the catalog's /Lang.
#pragma once

#include <string_view>

#include "converter/core/read_result.h"

namespace scrivo::pdf {

class PdfDocument;

DocumentMetadata ReadDocumentInfo(PdfDocument& doc);

// The fields of an XMP packet laid over `metadata`; a packet that does not
// parse changes nothing.
void ApplyXmp(std::string_view packet, DocumentMetadata& metadata);

}  // namespace scrivo::pdf
