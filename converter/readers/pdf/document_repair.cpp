// The repair of damaged cross-reference data: a scan of the file for its
// objects and trailers stands in for entries that miss their objects, objects
// no section defines, a /Root without a page tree, or a table that cannot be
// read at all. Later definitions in the file win, as updates are appended.
#include <algorithm>

#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/object_scan.h"
#include "converter/readers/pdf/pdf_limits.h"

namespace scrivo::pdf {
namespace {

bool ByNumber(const auto& a, const auto& b) { return a.number < b.number; }

}  // namespace

// The number must equal n and the next token must be any number, followed by "obj" after white
// space. The generation is not compared. For n = 12, text "12 0 obj" at the offset matches, while
// "13 0 obj" or an offset past the end does not.
bool PdfDocument::HeaderMatches(std::int32_t n, std::int64_t offset) const {
  if (offset < 0 || static_cast<std::size_t>(offset) >= text_.size()) return false;
  TokenCursor cursor(text_, static_cast<std::size_t>(offset));
  const Token number = cursor.Next();
  const Token generation = cursor.Next();
  return number.kind == kNumber && number.value == n && generation.kind == kNumber &&
         StartsWithAt(text_, cursor.pos() + SkipSpace(text_, cursor.pos()), "obj");
}

// The guard also stops a repair when ScanFile has already run, for example through RootFromScan.
// Lookup results are copied into slots_ straight away because ScanObjectStreams rewrites
// scannedObjects_.
void PdfDocument::RepairMisplacedEntries() {
  std::vector<std::int32_t> misplaced;
  for (const auto& [n, slot] : slots_) {
    if (slot.entry.kind == 'n' && !HeaderMatches(n, slot.entry.offset)) misplaced.push_back(n);
  }
  if (misplaced.empty() || scanned_) return;
  scanned_ = true;
  const auto replace = [&] {
    for (const std::int32_t n : misplaced) {
      if (const ScannedEntry* found = Lookup(n)) {
        slots_[n].entry = found->entry;
        repaired_ = true;
      }
    }
  };
  ScanText();
  // The object streams are loaded through slots_. An object stream whose own entry is misplaced
  // must therefore point at its scanned position before ScanObjectStreams loads it.
  replace();  // before the object streams load through these entries
  ScanObjectStreams();
  // The second pass places entries whose objects were found only inside object streams, giving
  // them kind 'c'. It can also move an entry to a later definition.
  replace();
}

// Shares the scanned_ flag with RepairMisplacedEntries, so the file is scanned at most once
// whichever of them runs first.
void PdfDocument::ScanFile() {
  if (scanned_) return;
  scanned_ = true;
  ScanText();
  ScanObjectStreams();
}

void PdfDocument::ScanText() {
  const ObjectScan scan = ScanObjects(text_, limits::kMaxObjects);
  scannedObjects_.reserve(scan.objects.size());
  for (const ScannedObject& o : scan.objects) {
    // Each object found in the text becomes an in-use entry at its own offset, and its position is
    // that same offset.
    scannedObjects_.push_back({o.number, XrefEntry{static_cast<std::int64_t>(o.offset), o.generation, 'n'}, o.offset});
    // The count is the largest number seen plus one. Objects 1, 5 and 3 give 6.
    scannedCount_ = std::max(scannedCount_, static_cast<std::size_t>(o.number) + 1);
  }
  std::sort(scannedObjects_.begin(), scannedObjects_.end(), ByNumber<ScannedEntry, ScannedEntry>);

  for (std::size_t i = 0; i < scan.trailers.size(); ++i) {
    // Each trailer is read up to the next trailer keyword, and the last one is read to the end of
    // the file.
    const std::size_t end = i + 1 < scan.trailers.size() ? scan.trailers[i + 1] : text_.size();
    TrailerInfo info;
    ReadTrailer(scan.trailers[i], end, info);
    scannedTrailers_.emplace_back(scan.trailers[i], info);
  }
  for (const ScannedObject& o : scan.objects) {
    if (o.streamKeyword == std::string_view::npos) continue;
    // The stream's dictionary text is taken from the body's start up to the "stream" keyword.
    const std::string_view dict = text_.substr(o.bodyStart, o.streamKeyword - o.bodyStart);
    const Token type = ValueOfKey(dict, "/Type");
    if (type.kind != kName) continue;
    if (type.text == "/XRef") {
      // A cross-reference stream carries the trailer keys.
      TrailerInfo info;
      ReadStreamTrailer(dict, info);
      scannedTrailers_.emplace_back(o.offset, info);
    } else if (type.text == "/ObjStm") {
      scannedObjectStreams_.emplace_back(o.offset, o.number);
    }
  }
  // Sorting by position lets RootFromScan walk the trailers from newest to oldest.
  std::sort(scannedTrailers_.begin(), scannedTrailers_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::sort(scannedObjectStreams_.begin(), scannedObjectStreams_.end());
}

// Loading a stream here decodes it. Each member is recorded in XrefEntry's 'c' form: offset is the
// stream's number k and generation is the index i. Its position is that of the stream in the file,
// so a member counts as defined where its stream stands.
void PdfDocument::ScanObjectStreams() {
  std::vector<ScannedEntry> inside;
  for (const auto& [position, k] : scannedObjectStreams_) {
    PdfObject* holder = LoadObject(k);
    if (!holder || holder->type != kStream) continue;
    const ObjectStreamIndex& index = IndexObjectStream(*holder);
    // The members of all streams together stop at kMaxObjects. Numbers outside 0 to kMaxObjects-1
    // are skipped.
    for (std::size_t i = 0; i < index.objects.size() && inside.size() < limits::kMaxObjects; ++i) {
      const std::int32_t m = index.objects[i].first;
      if (m < 0 || static_cast<std::size_t>(m) >= limits::kMaxObjects) continue;
      inside.push_back({m, XrefEntry{k, static_cast<std::int32_t>(i), 'c'}, position});
      scannedCount_ = std::max(scannedCount_, static_cast<std::size_t>(m) + 1);
    }
  }
  if (inside.empty()) return;
  scannedObjects_.insert(scannedObjects_.end(), inside.begin(), inside.end());
  // Of the definitions of one number the one furthest into the file stays; an
  // object stream holding its own number does not replace itself.
  std::sort(scannedObjects_.begin(), scannedObjects_.end(), [](const ScannedEntry& a, const ScannedEntry& b) {
    if (a.number != b.number) return a.number < b.number;
    if (a.position != b.position) return a.position < b.position;
    // When positions are equal, a 'c' entry sorts before the stream's own 'n' entry. The direct
    // object then ends its run and is kept.
    return a.entry.kind == 'c' && b.entry.kind != 'c';
  });
  std::vector<ScannedEntry> newest;
  newest.reserve(scannedObjects_.size());
  for (std::size_t i = 0; i < scannedObjects_.size(); ++i) {
    // Only the last entry of each run of equal numbers is kept, which is the one furthest into the
    // file. Object 7 at 100 and again at 900 leaves the entry at 900.
    if (i + 1 < scannedObjects_.size() && scannedObjects_[i + 1].number == scannedObjects_[i].number) continue;
    newest.push_back(scannedObjects_[i]);
  }
  scannedObjects_ = std::move(newest);
}

// A binary search, which needs scannedObjects_ sorted by number as ScanText and ScanObjectStreams
// leave it.
const PdfDocument::ScannedEntry* PdfDocument::Lookup(std::int32_t n) const {
  const ScannedEntry key{n, {}, 0};
  const auto it = std::lower_bound(scannedObjects_.begin(), scannedObjects_.end(), key,
                                   ByNumber<ScannedEntry, ScannedEntry>);
  return it != scannedObjects_.end() && it->number == n ? &*it : nullptr;
}

const PdfDocument::ScannedEntry* PdfDocument::Scanned(std::int32_t n) {
  ScanFile();
  return Lookup(n);
}

// The catalog must be a dictionary whose /Pages is an indirect reference to a dictionary. A /Pages
// given in place does not count.
bool PdfDocument::HasPageTree(std::int32_t root) {
  if (root <= 0) return false;
  const PdfObject* catalog = LoadObject(root);
  if (!catalog || catalog->type != kDictionary) return false;
  const Token pages = ValueOfKey(catalog->body, "/Pages");
  if (pages.kind != kReference) return false;
  const PdfObject* tree = LoadObject(pages.value);
  return tree && tree->type == kDictionary;
}

bool PdfDocument::IsCatalogWithPages(std::int32_t n) {
  const PdfObject* obj = LoadObject(n);
  if (!obj || obj->type != kDictionary) return false;
  const Token type = ValueOfKey(obj->body, "/Type");
  return type.kind == kName && type.text == "/Catalog" && HasPageTree(n);
}

std::int32_t PdfDocument::RootFromScan() {
  ScanFile();
  // The newest trailer comes first. A trailer whose /Root is 0 or missing is passed over by
  // HasPageTree.
  for (auto it = scannedTrailers_.rbegin(); it != scannedTrailers_.rend(); ++it) {
    if (HasPageTree(it->second.root)) return it->second.root;
  }
  // No trailer names a catalog with pages: the newest catalog in the file.
  // Candidates are the objects that hold the word "/Catalog".
  std::vector<std::pair<std::size_t, std::int32_t>> direct;  // offset, number
  for (const ScannedEntry& e : scannedObjects_) {
    if (e.entry.kind == 'n') direct.emplace_back(e.position, e.number);
  }
  std::sort(direct.begin(), direct.end());
  std::vector<std::pair<std::size_t, std::int32_t>> candidates;  // position, number
  // Each occurrence is attributed to the last direct object starting at or before it, with
  // INT32_MAX making the pair compare above every number at that offset. With object 1 at 10 and
  // object 4 at 200, "/Catalog" at 250 goes to object 4. An occurrence before the first object is
  // ignored. The search resumes 8 bytes on, the length of the name.
  for (std::size_t at = text_.find("/Catalog"); at != std::string_view::npos; at = text_.find("/Catalog", at + 8)) {
    const auto after = std::upper_bound(direct.begin(), direct.end(), std::make_pair(at, INT32_MAX));
    // Occurrences come in file order: one object's several name only it once.
    if (after != direct.begin() && (candidates.empty() || candidates.back() != *std::prev(after))) {
      candidates.push_back(*std::prev(after));
    }
  }
  // The members of an object stream cannot be told apart by offset here. When the decoded data
  // names /Catalog, every member becomes a candidate at the stream's position. objectStream is
  // present for the streams that ScanObjectStreams indexed.
  for (const auto& [position, k] : scannedObjectStreams_) {
    const PdfObject* holder = LoadObject(k);
    if (!holder || !holder->objectStream || holder->StreamData().find("/Catalog") == std::string_view::npos) continue;
    for (const auto& [m, offset] : holder->objectStream->objects) candidates.emplace_back(position, m);
  }
  std::sort(candidates.begin(), candidates.end());
  // The sort orders by position and then number, so after removing duplicates the reverse walk
  // tries the newest first. Within one object stream the higher numbers come first.
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (IsCatalogWithPages(it->second)) return it->second;
  }
  return 0;
}

}  // namespace scrivo::pdf
