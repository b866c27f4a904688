// What an Office Open XML package says about its document: the core
// properties (docProps/core.xml: title, subject, creator, keywords, last
// modified by, created and modified dates, language) and the extended ones
// (docProps/app.xml: the application, pages, words, slides).
#pragma once

#include "converter/core/read_result.h"
#include "converter/readers/ooxml/opc_package.h"

namespace scrivo::ooxml {

// Fills what the package's property parts state; a missing or broken part
// states nothing (the document's text does not depend on it).
void ReadDocumentProperties(OpcPackage& package, DocumentMetadata& metadata);

}  // namespace scrivo::ooxml
