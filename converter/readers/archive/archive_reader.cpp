/*
 * Reads an archive or a single compressed file from memory through libarchive and turns each
 * regular member into an embedded document with its bytes, time or error. Member names are kept as
 * stored, decoded together at the end and assigned by index; this works because each stored name
 * gets exactly one embedded entry. A byte budget and an unpack ratio bound the total, and
 * maxMembers bounds the count. Once a first header has been read, damage or a cut leaves the
 * result partial rather than failed.
 */
#include "converter/readers/archive/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "converter/core/paths.h"
#include "converter/core/unpack_limits.h"
#include "converter/readers/archive/member_names.h"
#include "platform/dates/iso_time.h"

namespace scrivo {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
// Headers libarchive may ask to be read again before the archive counts as damaged.
constexpr int kMaxRetries = 16;

// libarchive converts member names to the current locale's character set. In
// a UTF-8 locale, set for this thread only while an archive is read, names
// stored as UTF-8 pass unchanged and the others come as stored, for
// DecodeMemberNames to decide; in the "C" locale UTF-8 names would be lost.
class Utf8NamesScope {
 public:
  Utf8NamesScope() {
    // The locale is made once per process; if neither name exists, the scope changes nothing and
    // names come under the thread's current locale.
    static const locale_t utf8 = [] {
      locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
      if (!l) l = ::newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
      return l;
    }();
    // uselocale returns the thread's previous locale, which the destructor restores, so the change
    // never outlives one Read.
    if (utf8) previous_ = ::uselocale(utf8);
  }
  ~Utf8NamesScope() {
    if (previous_) ::uselocale(previous_);
  }
  Utf8NamesScope(const Utf8NamesScope&) = delete;
  Utf8NamesScope& operator=(const Utf8NamesScope&) = delete;

 private:
  locale_t previous_ = nullptr;
};

struct ArchiveCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<struct archive, ArchiveCloser>;

ArchiveHandle OpenReader() {
  ArchiveHandle a(archive_read_new());
  // Null when libarchive cannot allocate a reader; the raw format lets a lone compressed file be
  // read as a single entry.
  if (!a) return a;
  // Formats and filters one by one: _all would also run outside programs
  // (lrzip, lzop, grzip) on the document's bytes.
  archive_read_support_format_zip(a.get());
  archive_read_support_format_tar(a.get());
  archive_read_support_format_7zip(a.get());
  archive_read_support_format_lha(a.get());
  archive_read_support_format_cab(a.get());
  archive_read_support_format_iso9660(a.get());
  archive_read_support_format_rar(a.get());
  archive_read_support_format_rar5(a.get());
  archive_read_support_format_cpio(a.get());
  archive_read_support_format_raw(a.get());
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_bzip2(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_filter_lzma(a.get());
  archive_read_support_filter_zstd(a.get());
  archive_read_support_filter_compress(a.get());
  archive_read_support_filter_lzip(a.get());
  return a;
}

std::string ErrorOf(struct archive* a) {
  const char* text = archive_error_string(a);
  // A missing or empty message from libarchive gives "damaged archive".
  return text && *text ? text : "damaged archive";
}

// The name of the one file a compressed file holds: its own name without the
// compression's extension (report.doc.gz -> report.doc, notes.tgz -> notes.tar).
std::string SingleFileName(std::string_view path) {
  const std::string name(FileNameOf(path));
  // The extension is compared in lower case, so NOTES.TGZ gives NOTES.tar; any other extension
  // keeps the whole name, and an empty name gives "data".
  const std::string extension = ToLowerAscii(ExtensionOf(name));
  const std::string stem = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
  if (extension == "tgz" || extension == "taz" || extension == "tbz" || extension == "tbz2" || extension == "txz" ||
      extension == "tzst") {
    return stem + ".tar";
  }
  if (extension == "gz" || extension == "bz2" || extension == "xz" || extension == "lzma" || extension == "zst" ||
      extension == "z" || extension == "lz") {
    return stem;
  }
  return name.empty() ? std::string("data") : name;
}

}  // namespace

ReadResult ArchiveReader::Read(const InputFile& file, std::uint64_t budget, std::size_t maxMembers) {
  const Utf8NamesScope utf8Names;
  ArchiveHandle a = OpenReader();
  if (!a) return ReadResult::Failure("out of memory for the archive reader");
  const auto bytes = file.Bytes();
  if (archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return ReadResult::Failure("not an archive: " + ErrorOf(a.get()));
  }

  ReadResult result;
  std::vector<std::string> names;  // as stored, decoded together at the end
  std::vector<std::size_t> encrypted;
  std::uint64_t unpacked = 0;
  std::size_t leftOut = 0;
  bool first = true;
  bool singleFile = false;
  int retries = 0;
  std::array<char, kChunk> buffer;

  for (;;) {
    struct archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Retries are counted across the whole archive, not per header.
    if (status == ARCHIVE_RETRY && ++retries <= kMaxRetries) continue;
    // ARCHIVE_FAILED or ARCHIVE_FATAL at the first header means the bytes are no archive; later,
    // what was read is kept and the result is partial. Warnings go on.
    if (status < ARCHIVE_WARN) {
      if (first) return ReadResult::Failure("not an archive: " + ErrorOf(a.get()));
      result.MarkPartial("archive damaged after " + std::to_string(names.size()) + " members: " + ErrorOf(a.get()));
      break;
    }
    if (first) {
      first = false;
      // The raw format takes any bytes; only a compression filter in front of
      // it makes them a compressed file.
      singleFile = archive_format(a.get()) == ARCHIVE_FORMAT_RAW;
      // A raw read with fewer than two filters has no compression in front of its bytes, so they
      // are not taken as a compressed file.
      if (singleFile && archive_filter_count(a.get()) < 2) return ReadResult::Failure("not an archive");
      if (const char* format = archive_format_name(a.get())) result.metadata.extra.emplace_back("archive", format);
    }
    // Directories, links and other non-regular entries are skipped and do not count toward
    // maxMembers.
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    // Members past maxMembers are counted, but their data is never read.
    if (names.size() >= maxMembers) {
      ++leftOut;
      continue;
    }
    const char* stored = archive_entry_pathname(entry);
    std::string name = singleFile ? SingleFileName(file.FilePath()) : std::string(stored ? stored : "");
    while (name.starts_with("./")) name.erase(0, 2);
    // A name left empty after stripping leading ./ is named by its position: the third member
    // becomes member-3.
    if (name.empty()) name = "member-" + std::to_string(names.size() + 1);
    names.push_back(std::move(name));

    EmbeddedDocument member;
    if (archive_entry_mtime_is_set(entry)) member.metadata.modified = platform::IsoUtcFromUnix(archive_entry_mtime(entry));
    if (archive_entry_is_encrypted(entry)) {
      member.error = "encrypted: it cannot be read without its password";
      encrypted.push_back(names.size() - 1);
      result.embedded.push_back(std::move(member));
      continue;
    }
    // The declared size is reserved only when it fits the remaining budget, so a header claiming
    // gigabytes cannot make the reader allocate them; budget - unpacked cannot wrap, because
    // unpacked never passes budget.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0 &&
        static_cast<std::uint64_t>(archive_entry_size(entry)) <= budget - unpacked) {
      member.bytes.reserve(static_cast<std::size_t>(archive_entry_size(entry)));
    }
    bool stop = false;
    for (;;) {
      const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        member.error = "damaged: " + ErrorOf(a.get());
        member.bytes = {};
        // Only ARCHIVE_FATAL ends the archive; a lesser failure loses just this member, and the
        // next header is tried.
        stop = n == ARCHIVE_FATAL;
        if (stop) result.MarkPartial("archive damaged at member " + std::to_string(names.size()) + ": " + ErrorOf(a.get()));
        break;
      }
      const auto got = static_cast<std::uint64_t>(n);
      // Checked before the bytes are kept: with a 100 MiB budget and 99.99 MiB already unpacked, a
      // full 64 KiB chunk stops the whole archive, not just this member.
      if (got > budget - unpacked || BeyondUnpackRatio(unpacked + got, bytes.size())) {
        member.error = "too large: the archive unpacks to more than its documents may take";
        member.bytes = {};
        result.MarkPartial("archive stopped at member " + std::to_string(names.size()) +
                           ": it unpacks to more than " + std::to_string(budget >> 20) + " MiB or " +
                           std::to_string(platform::zip::kMaxInflateRatio) + " times its size");
        stop = true;
        break;
      }
      unpacked += got;
      member.bytes.insert(member.bytes.end(), buffer.data(), buffer.data() + n);
    }
    // The member is kept even when an error has emptied it, so names and embedded entries stay
    // paired by index.
    result.embedded.push_back(std::move(member));
    if (stop) break;
  }

  // Names are decoded as one set, then each goes to the member at its index.
  archive::DecodeMemberNames(names);
  for (std::size_t i = 0; i < result.embedded.size(); ++i) result.embedded[i].name = std::move(names[i]);
  // Reported after decoding, so the reasons carry the decoded names.
  for (const std::size_t i : encrypted) result.MarkPartial("encrypted member left out: " + result.embedded[i].name);
  if (leftOut > 0) {
    result.MarkPartial(std::to_string(leftOut) + " members left out: an archive hands over at most " +
                       std::to_string(maxMembers));
  }
  return result;
}

}  // namespace scrivo
