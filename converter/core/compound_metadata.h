// What Word, Excel and PowerPoint files say about themselves, from the
// summary property sets of their compound file, as a result's metadata.
#pragma once

#include "converter/core/read_result.h"
#include "platform/cfb/property_set.h"

namespace scrivo {

inline DocumentMetadata MetadataFromSummary(const platform::SummaryProperties& p) {
  DocumentMetadata m;
  m.title = p.title;
  m.author = p.author;
  m.subject = p.subject;
  m.keywords = p.keywords;
  m.created = p.created;
  m.modified = p.modified;
  m.lastSavedBy = p.lastAuthor;
  m.application = p.application;
  m.pages = p.pages;
  m.words = p.words;
  m.slides = p.slides;
  return m;
}

inline DocumentMetadata CompoundFileMetadata(const platform::CompoundFile& file) {
  return MetadataFromSummary(platform::ReadSummaryProperties(file));
}

}  // namespace scrivo
