#include "converter/readers/epub/epub_reader.h"

#include <unordered_map>
#include <vector>

#include "converter/readers/epub/book_package.h"
#include "converter/readers/epub/chapter_text.h"
#include "platform/xml/xml_parser.h"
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

}  // namespace

ExtractedText EpubReader::Read(const InputFile& file) {
  using platform::zip::ZipArchive;
  error_.clear();
  platform::zip::ZipError why{};
  auto archive = ZipArchive::Open(file.Bytes(), maxDecodedBytes_, &why);
  if (!archive) {
    error_ = "zip: " + std::string(platform::zip::ZipErrorText(why));
    return std::nullopt;
  }
  const auto chapters = epub::SpineChapters(*archive, error_);
  if (!chapters) return std::nullopt;

  const EntryIndex index(archive->Entries());
  std::string text;
  epub::ChapterText handler(text, maxTextBytes_);
  platform::xml::XmlParser::Options options;
  options.undeclaredEntities = true;
  for (const std::string& name : *chapters) {
    if (handler.Full()) break;
    const auto* entry = index.Find(name);
    if (!entry) {
      if (error_.empty()) error_ = name + ": missing";
      continue;
    }
    platform::xml::XmlParser parser(handler, options);
    bool parsed = archive->Stream(*entry, [&](std::string_view chunk) {
      return parser.Feed(chunk, false) && !handler.Full();
    });
    if (parsed) parsed = parser.Feed({}, true);
    if (!parsed && !handler.Full() && error_.empty()) {
      const std::string reason = parser.Error().empty()
                                     ? std::string(platform::zip::ZipErrorText(archive->LastError()))
                                     : parser.Error();
      error_ = name + ": " + reason;
    }
    handler.Finish();
    // The archive's budget is spent for every chapter after this one too.
    if (archive->LastError() == platform::zip::ZipError::kTooLarge) break;
  }
  // Nothing readable at all (chapters encrypted by a DRM scheme, or all
  // broken) is a failure, not an empty book.
  if (text.empty() && !error_.empty()) return std::nullopt;
  return text;
}

}  // namespace scrivo
