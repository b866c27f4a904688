// Where a presentation's current objects lie in its "PowerPoint Document"
// stream: the current user edit (named by the "Current User" stream, else the
// last one stored) leads through the persist directories of all saves to the
// live document, masters, slides and notes; the document's slide list names
// the slides in the presentation's order and holds the text of their
// placeholders, as PowerPoint stores it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "converter/readers/powerpoint/ppt_records.h"

namespace scrivo::ppt {

// One placeholder text of the slide list: its records, from its text header
// to the next one.
struct ListText {
  std::size_t begin;
  std::size_t end;
};

struct ListedSlide {
  std::size_t at;               // the slide container's offset
  std::vector<ListText> texts;  // its placeholder texts, by outline index
};

struct DeckLayout {
  // False when a link is missing: the stream is then read in storage order.
  bool known = false;
  std::vector<ListedSlide> slides;  // in the presentation's order, each once
  // The offset of the slide list whose texts go with the slides.
  std::size_t slideListAt = 0;
  // Its texts of slides that cannot be found or were listed before: they
  // stay where the list is.
  std::vector<ListText> unplaced;
  // Offsets of objects a later save stored anew, ascending: earlier saves'
  // versions of slides, notes, masters and the document.
  std::vector<std::size_t> replaced;

  bool IsReplaced(std::size_t at) const;
  // The listed slide stored at `at`, or null.
  const ListedSlide* SlideAt(std::size_t at) const;

  // (offset, index) of every listed slide, by offset.
  std::vector<std::pair<std::size_t, std::size_t>> slidesByOffset;
};

DeckLayout LayOutDeck(Bytes stream, std::optional<Bytes> currentUser);

}  // namespace scrivo::ppt
