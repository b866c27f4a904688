#include "converter/readers/archive/archive_format.h"

#include "converter/readers/archive/archive_reader.h"
#include "platform/zip/zip_archive.h"

namespace scrivo {
namespace {

bool At(std::string_view head, std::size_t at, std::string_view magic) {
  return head.size() >= at + magic.size() && head.substr(at, magic.size()) == magic;
}

ContentMatch RecogniseArchive(const ContentFacts& facts) {
  const std::string_view head = facts.Head();
  // Signatures no document shares.
  if (At(head, 0, "7z\xBC\xAF\x27\x1C")) return {Confidence::kCertain, "7z"};
  if (At(head, 0, "Rar!\x1A\x07")) return {Confidence::kCertain, "rar"};
  if (At(head, 0, "MSCF\0\0\0\0")) return {Confidence::kCertain, "cab"};
  // A zip is often a package of another format, whose row comes first. A
  // package those rows do not know (a damaged one: its reader's failure is
  // the answer) is no archive either: only a zip whose directory reads and
  // that holds no package's marks is. It and the compressed forms decide
  // only where the extension names no reader.
  if (facts.IsZip()) {
    const auto zip = platform::zip::ZipArchive::Open(facts.Bytes(), 0);
    if (!zip || zip->Find("[Content_Types].xml") || zip->Find("mimetype") || zip->Find("META-INF/manifest.xml")) return {};
    return {Confidence::kLikely, "zip"};
  }
  if (At(head, 0, "\x1F\x8B") || At(head, 0, "BZh") || At(head, 0, "\xFD" "7zXZ") || At(head, 0, "\x28\xB5\x2F\xFD")) {
    return {Confidence::kLikely, "gz"};
  }
  if (At(head, 2, "-lh") && At(head, 6, "-")) return {Confidence::kLikely, "lzh"};
  if (At(head, 257, "ustar")) return {Confidence::kLikely, "tar"};
  return {};
}

}  // namespace

FormatRow ArchiveFormat() {
  return {"Archive", "zip tar tgz taz tbz tbz2 txz tzst gz bz2 xz lzma zst z lz 7z lzh lha cab iso rar cpio",
          TextEncoding::kUtf8, nullptr, RecogniseArchive,
          [](const InputFile& f, const ConvertOptions& o) {
            // With the document's own text only, an archive is an empty text.
            if (!o.readEmbedded) return ReadResult::Read(std::string());
            return ArchiveReader().Read(f, o.unpackBudget);
          }};
}

}  // namespace scrivo
