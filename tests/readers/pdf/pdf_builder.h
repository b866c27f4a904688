// Writes small PDF files for tests: objects in order, then a classic
// cross-reference table or a cross-reference stream with the right offsets.
// Further objects and another Finish make an incremental update.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pdftest {

// zlib-compresses data.
std::string Deflate(std::string_view data);
// ASCII85-encodes data, ending with "~>".
std::string Ascii85(std::string_view data);

class PdfBuilder {
 public:
  explicit PdfBuilder(std::string_view header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") : out_(header) {}

  // "n 0 obj <body> endobj".
  void Object(int n, std::string_view body);
  // A stream with a direct /Length; `dict` holds the other keys.
  void Stream(int n, std::string_view dict, std::string_view data);
  // A Flate-compressed stream.
  void FlateStream(int n, std::string_view dict, std::string_view data);
  // An object stream holding the given objects (compressed entries in a
  // cross-reference stream written by FinishWithXrefStream).
  void ObjectStream(int n, const std::vector<std::pair<int, std::string>>& objects);

  // A cross-reference table for the objects written since the last Finish,
  // its trailer (`trailer` is the dictionary's content besides /Size and
  // /Prev) and startxref. Returns the file so far.
  std::string Finish(std::string_view trailer = "/Root 1 0 R");
  // The same with a cross-reference stream (Flate, PNG Up predictor when asked).
  std::string FinishWithXrefStream(std::string_view trailer = "/Root 1 0 R", bool predictor = true);

  // A hybrid file: a cross-reference stream with every entry, then a classic
  // table of the uncompressed objects whose trailer points at the stream (/XRefStm).
  std::string FinishHybrid(std::string_view trailer = "/Root 1 0 R");

  const std::string& text() const { return out_; }
  std::size_t lastXref() const { return lastXref_; }

 private:
  struct Entry {
    int type;  // 1 offset, 2 in object stream
    std::size_t field2;
    int field3;
  };
  int Size() const;

  std::string out_;
  std::map<int, Entry> entries_;  // every object written so far
  std::map<int, Entry> fresh_;    // since the last Finish
  std::size_t lastXref_ = 0;
  bool first_ = true;
};

// Appends an incremental update by hand to a finished file (made here or by
// other software): the objects, a cross-reference table for them, and a
// trailer with `trailer` (besides /Size and /Prev), /Prev naming the file's
// last startxref.
std::string AppendUpdate(std::string_view file, const std::vector<std::pair<int, std::string>>& objects,
                         std::string_view trailer);

// A one-page document: catalog 1, pages 2, page 3, content 4; `resources` is
// the page's /Resources value; `extra` objects follow from number 5 on.
std::string OnePageDocument(std::string_view content, std::string_view resources = "<< >>",
                            const std::vector<std::string>& extra = {});

// Font dictionaries whose glyphs decode to no text, as producers of subset
// fonts write them. kPrivateNamesFont names its glyphs privately on codes 1
// to 3, with no ToUnicode map and no encoding that knows the names.
inline constexpr std::string_view kPrivateNamesFont =
    "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Private /FirstChar 1 /LastChar 3 /Widths [500 500 500] "
    "/Encoding << /Differences [1 /g1 /g2 /g3] >> >>";

// A document of one page per content stream, for fonts that decode and fonts
// that do not: every page has the resources /Private (kPrivateNamesFont),
// /Cid (Identity-H over CIDs of the Identity ordering, which no table reads,
// without a ToUnicode map), /Unmapped (the same with a ToUnicode map whose
// entries for its codes are empty), /Latin (Helvetica), the form /Fm (showing
// "\001\002\003" in /Private) and the 1 x 1 image /Im.
std::string FontsDocument(const std::vector<std::string>& contents);

}  // namespace pdftest
