/*
 * Finds the live objects of a PowerPoint binary stream. CurrentEdit picks the newest user edit.
 * PersistDirectory follows the chain of edits back through every save and merges their persist
 * directories into one table sorted by id. The table keeps the newest offset for each id and
 * collects the superseded offsets. LayOutDeck resolves the document's persist id through that
 * table and reads its first instance-0 slide list. It maps each slide persist atom to a slide
 * offset and to the placeholder texts that follow it. The sorted vectors of the layout back
 * IsReplaced and SlideAt.
 */
#include "converter/readers/powerpoint/deck_layout.h"

#include <algorithm>

namespace scrivo::ppt {
namespace {

constexpr std::size_t kMaxEdits = 4096;  // user edits followed back through a document's saves

bool IsEdit(Bytes stream, std::size_t at) {
  const auto r = RecordAt(stream, at);
  // Twenty body bytes cover the fields read at 8 (previous edit), 12 (persist directory) and 16
  // (document persist id).
  return r && r->Type() == kUserEditAtom && r->body.size() >= 20;
}

// The offset of the current user edit, or nullopt.
std::optional<std::size_t> CurrentEdit(Bytes stream, std::optional<Bytes> currentUser) {
  if (currentUser && currentUser->size() >= 20) {
    // The offset at byte 16 of Current User is used only when a user edit really lies there.
    // Otherwise the top-level records are scanned, and the last user edit wins.
    const std::size_t named = Le32(*currentUser, 16);
    if (IsEdit(stream, named)) return named;
  }
  std::optional<std::size_t> last;
  std::size_t p = 0;
  while (const auto r = RecordAt(stream, p)) {
    if (r->Type() == kUserEditAtom && r->body.size() >= 20) last = p;
    p = r->End();
  }
  return last;
}

struct PersistEntry {
  std::uint32_t id;
  std::uint32_t offset;
};

// Every persist id with the offset its newest save gives it, by id; the
// offsets older saves gave go to `replaced`.
std::vector<PersistEntry> PersistDirectory(Bytes stream, std::size_t edit, std::vector<std::size_t>& replaced) {
  std::vector<PersistEntry> entries;  // newest save first
  std::vector<std::size_t> seenEdits, seenDirectories;
  const auto seen = [](std::vector<std::size_t>& list, std::size_t at) {
    if (std::find(list.begin(), list.end(), at) != list.end()) return true;
    list.push_back(at);
    return false;
  };
  // The chain ends at an offset holding no user edit, at a previous-edit offset of 0, at an edit
  // already seen (a loop), or after kMaxEdits edits.
  for (std::size_t at = edit; IsEdit(stream, at) && seenEdits.size() < kMaxEdits && !seen(seenEdits, at);) {
    const auto body = RecordAt(stream, at)->body;
    const std::uint32_t directoryAt = Le32(body, 12);
    const auto directory = RecordAt(stream, directoryAt);
    // Each directory is read once, however many edits name it.
    if (directory && directory->Type() == kPersistDirectoryAtom && !seen(seenDirectories, directoryAt)) {
      const Bytes list = directory->body;
      for (std::size_t p = 0; list.size() - p >= 4;) {
        const std::uint32_t entry = Le32(list, p);
        // Each run is one word, with the first id in its low 20 bits and the count in its high 12,
        // followed by count offsets: 0x00300005 gives ids 5, 6 and 7. The count is cut to the
        // words that remain, so reads stay inside the body.
        const std::uint32_t base = entry & 0xFFFFF;
        const std::size_t count = std::min<std::size_t>(entry >> 20, (list.size() - p - 4) / 4);
        for (std::size_t k = 0; k < count; ++k) {
          entries.push_back({static_cast<std::uint32_t>(base + k), Le32(list, p + 4 + 4 * k)});
        }
        p += 4 + 4 * count;
      }
    }
    const std::uint32_t previous = Le32(body, 8);
    if (previous == 0) break;
    at = previous;
  }
  // Newer saves win over older ones for the same id.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const PersistEntry& a, const PersistEntry& b) { return a.id < b.id; });
  std::vector<PersistEntry> newest;
  for (const PersistEntry& e : entries) {
    // stable_sort keeps newest-first order within an id, so the first entry of each id is the
    // newest and the rest go to replaced.
    if (!newest.empty() && newest.back().id == e.id) {
      replaced.push_back(e.offset);
    } else {
      newest.push_back(e);
    }
  }
  // An offset still current for some id is no earlier version.
  std::vector<std::size_t> current;
  for (const PersistEntry& e : newest) current.push_back(e.offset);
  std::sort(current.begin(), current.end());
  std::sort(replaced.begin(), replaced.end());
  // Both lists are sorted, and erase_if keeps the order, so replaced stays ascending, as
  // IsReplaced's binary search needs.
  std::erase_if(replaced, [&](std::size_t at) { return std::binary_search(current.begin(), current.end(), at); });
  return newest;
}

}  // namespace

bool DeckLayout::IsReplaced(std::size_t at) const {
  return std::binary_search(replaced.begin(), replaced.end(), at);
}

const ListedSlide* DeckLayout::SlideAt(std::size_t at) const {
  // {at, 0} sorts before every pair with offset `at`, so lower_bound lands on the slide stored
  // there. The pointer returned points into `slides`.
  const auto found = std::lower_bound(slidesByOffset.begin(), slidesByOffset.end(), std::pair<std::size_t, std::size_t>{at, 0});
  return found != slidesByOffset.end() && found->first == at ? &slides[found->second] : nullptr;
}

DeckLayout LayOutDeck(Bytes stream, std::optional<Bytes> currentUser) {
  DeckLayout layout;
  const auto edit = CurrentEdit(stream, currentUser);
  if (!edit) return layout;
  // RecordAt succeeds here, because CurrentEdit returns only offsets that pass IsEdit. Body byte
  // 16 is the document's persist id.
  const std::uint32_t documentId = Le32(RecordAt(stream, *edit)->body, 16);
  std::vector<std::size_t> replaced;
  const std::vector<PersistEntry> persist = PersistDirectory(stream, *edit, replaced);
  const auto offsetOf = [&](std::uint32_t id, std::uint16_t type) -> std::optional<std::size_t> {
    const auto found = std::lower_bound(persist.begin(), persist.end(), id,
                                        [](const PersistEntry& e, std::uint32_t v) { return e.id < v; });
    // persist holds one entry per id, sorted. The record at the found offset must also have the
    // expected type, or the id counts as unresolved.
    if (found == persist.end() || found->id != id) return std::nullopt;
    const auto r = RecordAt(stream, found->offset);
    if (!r || r->Type() != type) return std::nullopt;
    return found->offset;
  };
  const auto documentAt = offsetOf(documentId, kDocument);
  // With no resolvable document, known stays false.
  if (!documentAt) return layout;

  const Record document = *RecordAt(stream, *documentAt);
  // Child offsets are relative to the document's body. Adding the document's offset and header
  // size makes them stream offsets.
  const std::size_t base = *documentAt + kHeaderBytes;
  std::size_t next = 0;
  while (const auto list = RecordAt(document.body, next)) {
    next = list->End();
    // Only the first instance-0 slide list is used: the break below leaves the loop after it.
    if (list->Type() != kSlideList || list->Instance() != 0) continue;  // instance 0: the slides
    layout.slideListAt = base + list->at;
    const std::size_t listBase = base + list->at + kHeaderBytes;
    ListedSlide unplaced{0, {}};
    // Texts go where `current` points: to `unplaced` before the first resolved persist atom, and
    // after one that cannot be resolved or repeats an earlier slide.
    ListedSlide* current = &unplaced;
    // The texts after a slide's persist atom are its placeholders', each
    // from its text header on.
    const auto closeText = [&](std::size_t at) {
      // An end of 0 marks the open text. No text can begin at offset 0, since texts lie past the
      // document's header.
      if (!current->texts.empty() && current->texts.back().end == 0) current->texts.back().end = at;
    };
    std::size_t q = 0;
    for (std::size_t after = 0; const auto atom = RecordAt(list->body, q); q = after) {
      after = atom->End();
      const std::uint16_t type = atom->Type();
      if (type == kSlidePersistAtom) {
        closeText(listBase + q);
        // This reset comes before slides grows. push_back may move the slides, and a pointer to
        // the old last one would dangle.
        current = &unplaced;
        const auto slideAt = atom->body.size() < 4 ? std::nullopt : offsetOf(Le32(atom->body, 0), kSlide);
        if (!slideAt) continue;
        const std::pair<std::size_t, std::size_t> key{*slideAt, layout.slides.size()};
        const auto place = std::lower_bound(layout.slidesByOffset.begin(), layout.slidesByOffset.end(), key,
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
        // slidesByOffset stays sorted for SlideAt. A slide already listed keeps its first place,
        // and the texts after its repeat go to unplaced.
        if (place != layout.slidesByOffset.end() && place->first == *slideAt) continue;  // listed before
        layout.slidesByOffset.insert(place, key);
        layout.slides.push_back({*slideAt, {}});
        current = &layout.slides.back();
      } else if ((type == kTextHeaderAtom ||
                             (KindOf(type) == RecordKind::kText &&
                              (current->texts.empty() || current->texts.back().end != 0)))) {
        closeText(listBase + q);
        current->texts.push_back({listBase + q, 0});
      }
    }
    // q is where the walk stopped: the end of the list's body, or the first record that cannot be
    // read.
    closeText(listBase + q);
    layout.unplaced = std::move(unplaced.texts);
    break;
  }
  // known is set even when the document holds no instance-0 slide list; slides are then empty.
  layout.known = true;
  layout.replaced = std::move(replaced);
  return layout;
}

}  // namespace scrivo::ppt
