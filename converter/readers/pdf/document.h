// A PDF file held in memory and read lazily: the cross-reference chain (classic
// tables and cross-reference streams), and indirect objects parsed on first
// use, from the file or from object streams. Objects are never re-parsed; a
// dictionary or array object is its text, walked again with NextToken by
// whoever needs a key. The document refers to the caller's bytes and must not
// outlive them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter/readers/pdf/tokens.h"

namespace scrivo::pdf {

struct PdfPage;
struct PdfFont;
struct ToUnicodeMap;
struct ResourceSet;

struct XrefEntry {
  std::int64_t offset = 0;      // from the base; for 'c' the object stream's number
  std::int32_t generation = 0;  // for 'c' the index inside the object stream
  char kind = 0;                // 'n' in use, 'f' free, 'c' in an object stream, 0 not yet defined
};

struct TrailerInfo {
  std::int32_t size = 0;
  std::int32_t info = 0;
  std::int32_t root = 0;
  std::int64_t prev = 0;
  std::int64_t xrefStm = 0;  // hybrid files: offset of the cross-reference stream
  bool encrypted = false;
};

// The trailer keys of a cross-reference stream's dictionary.
void ReadStreamTrailer(std::string_view dict, TrailerInfo& info);

// Offsets of the objects inside one object stream.
struct ObjectStreamIndex {
  std::vector<std::pair<std::int32_t, std::size_t>> objects;  // number, offset from /First
  std::size_t first = 0;
};

struct PdfObject {
  PdfObject();
  ~PdfObject();
  PdfObject(const PdfObject&) = delete;
  PdfObject& operator=(const PdfObject&) = delete;

  int type = kEnd;
  std::int32_t value = 0;  // Boolean, Number, Reference
  // Dictionary and Stream: the text between "<<" and its ">>"; Array: between
  // "[" and its "]"; String and Name: from "(" or "/" on.
  std::string_view body;
  std::string_view raw;                // stream data as stored in the file
  std::optional<std::string> decoded;  // stream data after its filters
  std::size_t extent = 0;              // bytes of the body, through the white space after it
  bool decodePending = false;          // filters not yet applied to `raw`
  // Why the decoded data is missing or short (damage, an unsupported filter,
  // a bound); empty when the filters gave all of it.
  std::string decodeError;

  // The stream's bytes for interpretation: the decoded data, else the raw
  // data; nothing while the filters are still to be applied.
  std::string_view StreamData() const {
    return decodePending ? std::string_view() : decoded ? std::string_view(*decoded) : raw;
  }
  // Frees the decoded data of a page's content stream once the page is read,
  // unless something may still hold views into it (a form, an object
  // stream's objects); afterwards the stream reads as empty.
  void ReleaseContentData();

  // Attachments, created by whoever reads the object as that thing first.
  std::unique_ptr<PdfPage> page;
  std::unique_ptr<PdfFont> font;
  std::unique_ptr<ToUnicodeMap> toUnicode;
  std::shared_ptr<const ResourceSet> resources;
  std::unique_ptr<ObjectStreamIndex> objectStream;
  bool contentsExpanded = false;  // a /Contents array already handed to a page
};

struct ObjectSlot {
  XrefEntry entry;
  bool loaded = false;
  std::int32_t generation = 0;
  std::unique_ptr<PdfObject> object;
  bool contentDone = false;  // already extracted as page content
};

class PdfDocument {
 public:
  enum class OpenResult { kOk, kEncrypted, kFailed };

  // Finds the header (at 0 or after a 128-byte prefix) and reads the
  // cross-reference chain. When that data is missing or wrong (no startxref,
  // offsets that miss their objects, a trailer whose /Root has no page tree),
  // a scan of the file for "N G obj" and "trailer" stands in for it. Fails
  // when the cross-reference data is unusable and the scan finds no catalog
  // with a page tree either; `why` says what failed.
  OpenResult Open(std::span<const std::uint8_t> file);
  const std::string& why() const { return why_; }
  const TrailerInfo& trailer() const { return trailer_; }
  std::size_t ObjectCount() const { return std::max(tableSize_, scannedCount_); }
  // True when a scan of the file stood in for some or all of its
  // cross-reference data.
  bool repaired() const { return repaired_; }
  // The file from its "%PDF" on.
  std::string_view text() const { return text_; }

  // Object n, parsed on first use, its stream data decoded; null when n lies
  // outside the table.
  PdfObject* LoadObject(std::int32_t n);
  // Object n with its stream data left undecoded until LoadObject or Decode
  // asks for it: enough to learn its type and dictionary without holding the data.
  PdfObject* LoadObjectUndecoded(std::int32_t n);
  // Applies the filters still pending on an object of this document (once;
  // nothing when none are pending), as LoadObject would.
  void Decode(PdfObject& obj) {
    if (obj.decodePending) DecodeStream(obj);
  }
  // Integer value of a Boolean, Number or Reference object; 0 otherwise.
  std::int32_t ObjectValue(std::int32_t n);
  ObjectSlot* Slot(std::int32_t n);
  // Dictionary text of object n if it is a dictionary (or stream); empty otherwise.
  std::string_view DictionaryText(std::int32_t n);

  // Decoded-bytes budget left for the document.
  std::size_t DecodeBudget() const { return decodeBudget_; }
  void SpendDecodeBudget(std::size_t n) { decodeBudget_ -= std::min(n, decodeBudget_); }

 private:
  // An object the scan found: where, and how far into the file (a later
  // definition wins; objects in an object stream stand at that stream).
  struct ScannedEntry {
    std::int32_t number = 0;
    XrefEntry entry;
    std::size_t position = 0;
  };

  bool ReadCrossReferences();
  bool ReadXrefChain(std::int64_t startxref);
  bool ReadClassicSection(std::size_t at, TrailerInfo& info);
  // "N G obj" at `at`.
  bool ObjectHeaderAt(std::size_t at) const;
  // The "xref" keyword nearest to `at` within kXrefSearchBytes; npos when none.
  static constexpr std::size_t kXrefSearchBytes = 64;
  std::size_t NearbyXrefKeyword(std::size_t at) const;
  bool ReadXrefStream(std::size_t at, TrailerInfo* info);
  void ReadTrailer(std::size_t at, std::size_t end, TrailerInfo& info);
  void SetEntry(std::int64_t index, const XrefEntry& e, bool overrideFree);
  void GrowTable(std::int64_t size);

  // Table entries whose offset misses "n G obj" take the scan's place for n.
  void RepairMisplacedEntries();
  bool HeaderMatches(std::int32_t n, std::int64_t offset) const;
  // The scan of the file, run once: first the objects and trailers in the
  // text, then the objects inside the object streams it found.
  void ScanFile();
  void ScanText();
  void ScanObjectStreams();
  // The scan's entry for n (running the scan first); null when it found none.
  // Valid until the scan adds the objects of object streams.
  const ScannedEntry* Scanned(std::int32_t n);
  const ScannedEntry* Lookup(std::int32_t n) const;
  bool IsCatalogWithPages(std::int32_t n);
  // The newest trailer's /Root that leads to a page tree, else the newest
  // catalog in the file that does; 0 when none does.
  std::int32_t RootFromScan();
  bool HasPageTree(std::int32_t root);

  // "n g obj" and its body at `offset`; the object stays null when the header is not there.
  void ParseObjectAt(std::int64_t offset, ObjectSlot& slot, PdfObject& obj);
  void ParseBody(std::string_view src, std::size_t at, PdfObject& obj, bool streamsAllowed);
  std::size_t LoadStream(PdfObject& obj, std::string_view src, std::size_t at);
  // Applies the pending filters of a stream's dictionary to its raw data.
  void DecodeStream(PdfObject& obj);
  const ObjectStreamIndex& IndexObjectStream(PdfObject& holder);
  bool LoadFromObjectStream(std::int32_t n, const XrefEntry& e, PdfObject& obj);
  // Where the dictionary or array opened just before `at` closes; npos when it does not.
  std::size_t FindClose(std::string_view src, std::size_t at, char open, char close);

  std::string_view text_;
  // Only the entries some section defines, so that a huge /Size costs nothing.
  std::unordered_map<std::int32_t, ObjectSlot> slots_;
  std::size_t tableSize_ = 0;      // the largest /Size read (bounded)
  TrailerInfo trailer_;
  std::string why_;
  std::size_t decodeBudget_ = 0;
  std::size_t scanBudget_ = 0;  // bytes the bracket and endstream searches may still look at
  int depth_ = 0;
  bool readingXref_ = false;  // no object loads before the table is complete

  bool scanned_ = false;
  bool repaired_ = false;
  std::vector<ScannedEntry> scannedObjects_;  // sorted by number
  std::size_t scannedCount_ = 0;               // the largest number found, plus one
  std::vector<std::pair<std::size_t, TrailerInfo>> scannedTrailers_;  // by position
  std::vector<std::pair<std::size_t, std::int32_t>> scannedObjectStreams_;  // position, number
};

}  // namespace scrivo::pdf
