// The page walk: from the catalog's /Pages through /Kids, depth first, every
// dictionary reached becomes a PdfPage (the /Pages nodes too, which carry no
// contents) with its resources (its own, else its nearest ancestor's) and its
// content streams.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace scrivo::pdf {

class PdfDocument;
struct ResourceSet;

struct ContentRef {
  std::int32_t page = 0;
  std::int32_t stream = 0;
};

struct PdfPage {
  std::int32_t objectNumber = 0;
  std::int32_t parent = 0;
  bool leaf = false;  // a page, not a /Pages node: it counts in page numbers
  std::shared_ptr<const ResourceSet> resources;  // null: neither the page nor an ancestor has any
  std::vector<ContentRef> contents;
};

// The pages in document order (owned by their objects), or an empty list when
// the catalog has no usable /Pages or its tree reaches no page.
std::vector<PdfPage*> CollectPages(PdfDocument& doc);

}  // namespace scrivo::pdf
