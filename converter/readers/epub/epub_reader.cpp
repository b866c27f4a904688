#include "converter/readers/epub/epub_reader.h"

#include <unordered_map>
#include <vector>

#include "converter/core/package_part.h"
#include "converter/core/text_sink.h"
#include "converter/readers/epub/book_package.h"
#include "converter/readers/epub/chapter_text.h"
#include "platform/zip/zip_archive.h"

namespace scrivo {
namespace {

// The archive's entries by name, exact and in lower case, so that a spine of
// many chapters costs one look-up each instead of a walk over the directory.
class EntryIndex {
 public:
  explicit EntryIndex(const std::vector<platform::zip::ZipEntry>& entries) {
    for (const auto& entry : entries) {
      exact_.emplace(entry.name, &entry);
      folded_.emplace(Folded(entry.name), &entry);
    }
  }
  const platform::zip::ZipEntry* Find(const std::string& name) const {
    if (const auto it = exact_.find(name); it != exact_.end()) return it->second;
    const auto it = folded_.find(Folded(name));
    return it != folded_.end() ? it->second : nullptr;
  }

 private:
  static std::string Folded(std::string name) {
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
  }
  std::unordered_map<std::string, const platform::zip::ZipEntry*> exact_;
  std::unordered_map<std::string, const platform::zip::ZipEntry*> folded_;
};

// Chapters missing or broken beyond this many are counted, not each named.
constexpr std::size_t kMaxNamedFaults = 20;

}  // namespace

ReadResult EpubReader::Read(const InputFile& file) const {
  using platform::zip::ZipArchive;
  platform::zip::ZipError why{};
  auto archive = ZipArchive::Open(file.Bytes(), maxDecodedBytes_, &why);
  if (!archive) return ReadResult::Failure("not an EPUB book: " + std::string(platform::zip::ZipErrorText(why)));
  ReadResult result;
  auto book = epub::ReadBookPackage(*archive, result);
  if (!book) return result;
  result.metadata = std::move(book->metadata);

  const EntryIndex index(archive->Entries());
  TextSink sink(TextEncoding::kUtf8, maxTextBytes_);
  epub::ChapterText handler(sink);
  PartOptions options;
  options.xml.undeclaredEntities = true;
  options.enough = [&sink] { return sink.Full(); };
  std::size_t faults = 0;
  std::string firstFault;
  const auto fault = [&](const PartRead& part) {
    if (firstFault.empty()) firstFault = part.reason;
    if (++faults <= kMaxNamedFaults) part.Report(result);
  };
  for (const std::string& name : book->chapters) {
    if (sink.Full()) break;
    const auto* entry = index.Find(name);
    const PartRead part = entry ? ParsePackagePart(*archive, *entry, handler, options)
                                : PartRead{PartRead::Status::kMissing, name + ": missing"};
    if (!part.Read()) fault(part);
    handler.Finish();
    // The archive's budget is spent for every chapter after this one too.
    if (archive->LastError() == platform::zip::ZipError::kTooLarge) break;
  }
  if (faults > kMaxNamedFaults) {
    result.MarkPartial(std::to_string(faults - kMaxNamedFaults) + " more chapters missing or broken");
  }
  // Nothing readable at all (chapters encrypted by a DRM scheme, or all
  // broken) is a failure, not an empty book.
  if (sink.Empty() && faults > 0) {
    if (archive->Find("META-INF/encryption.xml")) {
      return ReadResult::Failure("no chapter could be read; the book is encrypted (META-INF/encryption.xml): " +
                                 firstFault);
    }
    return ReadResult::Failure("no chapter could be read: " + firstFault);
  }
  return sink.Finish(std::move(result));
}

}  // namespace scrivo
