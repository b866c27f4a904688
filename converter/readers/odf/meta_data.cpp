/*
 * Collects the children of office:meta as the parser reports them. metaDepth_ counts depth from
 * office:meta, field_ names the child being read and value_ gathers its text. On the child's end
 * the collapsed text goes into metadata_ or the side fields, and Take places the statistics as the
 * document's kind counts them.
 */
#include "converter/readers/odf/meta_data.h"

#include <charconv>

#include "converter/core/metadata_text.h"
#include "converter/readers/odf/odf_names.h"

namespace scrivo::odf {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlName;

constexpr std::string_view kDublinCore = "http://purl.org/dc/elements/1.1/";
constexpr std::size_t kMaxField = 64 * 1024;

// A negative or non-numeric value gives nullopt; only the leading digits are read.
std::optional<std::int64_t> Count(const XmlAttributes& attributes, std::string_view local) {
  const auto text = attributes.Get(ns::kMeta, local);
  if (!text) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || value < 0) return std::nullopt;
  return value;
}

// Dates as written, less the fractions of a second LibreOffice adds
// ("2024-03-01T09:30:00.123456789").
std::string Date(std::string text) {
  // Only a dot after the 'T' counts, and it goes together with the digits that follow it, while
  // anything after them, such as a zone, stays. Without a 'T', find gives npos, which is never
  // below dot, so nothing is removed.
  const std::size_t dot = text.find('.');
  if (dot != std::string::npos && text.find('T') < dot) {
    std::size_t end = dot + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    text.erase(dot, end - dot);
  }
  return text;
}

}  // namespace

void MetaData::StartElement(const XmlName& name, const XmlAttributes& attributes) {
  if (metaDepth_ == 0) {
    if (name.ns == ns::kOffice && name.local == "meta") metaDepth_ = 1;
    return;
  }
  ++metaDepth_;
  // Each child starts afresh, so text in a nested child replaces its parent's field rather than
  // adding to it.
  field_.clear();
  value_.clear();
  if (name.ns == kDublinCore) {
    field_ = "dc:";
    field_ += name.local;
  } else if (name.ns == ns::kMeta) {
    if (name.local == "document-statistic") {
      // A statistic element with one of these attributes missing resets that count to nullopt.
      // Returning with field_ empty keeps its text out of every field.
      pages_ = Count(attributes, "page-count");
      tables_ = Count(attributes, "table-count");
      words_ = Count(attributes, "word-count");
      return;
    }
    field_ = "meta:";
    field_ += name.local;
  }
}

void MetaData::EndElement(const XmlName&) {
  if (metaDepth_ == 0) return;
  --metaDepth_;
  if (field_.empty()) return;
  // field_ is moved out and cleared so that a closing parent element stores nothing a second time.
  std::string value = CollapsedWhiteSpace(value_);
  const std::string field = std::move(field_);
  field_.clear();
  if (value.empty()) return;
  DocumentMetadata& m = metadata_;
  // Most fields keep the first non-empty value; the dates keep the last one, and keywords gather
  // all values joined by ", ".
  const auto first = [&](std::string& to) {
    if (to.empty()) to = std::move(value);
  };
  if (field == "dc:title") first(m.title);
  if (field == "dc:subject") first(m.subject);
  if (field == "dc:description") first(description_);
  if (field == "dc:creator") first(creator_);
  if (field == "dc:language") first(m.language);
  if (field == "dc:date") m.modified = Date(std::move(value));
  if (field == "meta:initial-creator") first(m.author);
  if (field == "meta:creation-date") m.created = Date(std::move(value));
  if (field == "meta:generator") first(m.application);
  if (field == "meta:keyword") {
    if (!m.keywords.empty()) m.keywords += ", ";
    m.keywords += value;
  }
}

void MetaData::Characters(std::string_view text) {
  // Text past kMaxField bytes is cut off and later text is ignored.
  if (!field_.empty() && value_.size() < kMaxField) value_.append(text.substr(0, kMaxField - value_.size()));
}

DocumentMetadata MetaData::Take(std::string_view kind) {
  DocumentMetadata m = std::move(metadata_);
  // dc:creator is whoever saved it last; the author is the initial creator,
  // or that one when the first is not stated.
  m.lastSavedBy = creator_;
  if (m.author.empty()) m.author = creator_;
  m.words = words_;
  // Sheets for spreadsheets and slides for presentations; "text", "drawing" and any other kind
  // count pages, with tables as an extra.
  if (kind == "spreadsheet") {
    m.sheets = tables_;
  } else if (kind == "presentation") {
    m.slides = pages_;
  } else {
    m.pages = pages_;
    if (tables_) m.extra.emplace_back("tables", std::to_string(*tables_));
  }
  if (!description_.empty()) m.extra.emplace_back("description", std::move(description_));
  return m;
}

}  // namespace scrivo::odf
