// What an OpenDocument file says about itself (office:meta, in meta.xml of a
// package or inside a flat file): title, subject, description, keywords,
// the initial creator and the last one to save it, creation and change
// dates, the generating application, the language and the statistics (pages,
// words, tables; a spreadsheet's tables are its sheets, a presentation's
// pages its slides).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "converter/core/read_result.h"
#include "platform/xml/xml_parser.h"

namespace scrivo::odf {

class MetaData : public platform::xml::XmlHandler {
 public:
  void StartElement(const platform::xml::XmlName& name,
                    const platform::xml::XmlAttributes& attributes) override;
  void EndElement(const platform::xml::XmlName& name) override;
  void Characters(std::string_view text) override;

  // The metadata, with counts placed as `kind` counts them: "text",
  // "spreadsheet", "presentation" or "drawing" (as the body says).
  DocumentMetadata Take(std::string_view kind);

 private:
  int metaDepth_ = 0;  // inside office:meta
  std::string field_;  // the element being read, "" for none
  std::string value_;
  DocumentMetadata metadata_;
  std::string creator_;
  std::string description_;
  std::optional<std::int64_t> pages_, tables_, words_;
};

}  // namespace scrivo::odf
