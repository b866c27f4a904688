/*
 * Gathers facts about a document's bytes for the format recognisers: text views of the first
 * bytes, the compound file's root stream names, two marker entries of a zip package, and tests for
 * HTML and plain text. The compound and zip facts are loaded on the first query and cached in
 * mutable members, so every const query after it reuses them. With an InputFile, the file's own
 * compound parse is used; with bare bytes, they are parsed here.
 */
#include "converter/core/content_sniffer.h"

#include <algorithm>

#include "converter/encoding/japanese_encodings.h"
#include "platform/cfb/compound_file.h"
#include "platform/zip/zip_archive.h"

namespace scrivo {
namespace {

using platform::ByteSpan;

// A view of at most `max` bytes, with no copy, valid only while the bytes are.
std::string_view AsText(ByteSpan bytes, std::size_t max) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), max));
}

// Only `text` is lower-cased (ASCII letters only), so `prefix` must already be lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Folds ASCII letters on both sides; every other UTF-16 unit must match exactly.
bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string_view ContentFacts::Head() const { return AsText(bytes_, kHeadBytes); }

bool ContentFacts::IsCompoundFile() const { return platform::CompoundFile::HasSignature(bytes_); }

void ContentFacts::LoadCompound() const {
  if (compoundLoaded_) return;
  // The flag is set before any check, so a file that is not compound or fails to parse is examined
  // once and keeps an empty list; HasRootStream then answers false.
  compoundLoaded_ = true;
  if (!IsCompoundFile()) return;
  if (file_) {
    if (const platform::CompoundFile* compound = file_->Compound()) streams_ = compound->RootStreamNames();
  } else if (const auto compound = platform::CompoundFile::Parse(bytes_)) {
    streams_ = compound->RootStreamNames();
  }
}

bool ContentFacts::HasRootStream(std::u16string_view name) const {
  LoadCompound();
  return std::any_of(streams_.begin(), streams_.end(),
                     [name](const std::u16string& n) { return SameIgnoringCase(n, name); });
}

bool ContentFacts::IsZip() const { return platform::zip::ZipArchive::HasSignature(bytes_); }

void ContentFacts::LoadZip() const {
  if (zipLoaded_) return;
  zipLoaded_ = true;
  if (!IsZip()) return;
  // Only the small "mimetype" entry is ever inflated here.
  auto archive = platform::zip::ZipArchive::Open(bytes_, 4096);
  if (!archive) return;
  zipOpened_ = true;
  // Only these two names are ever recorded, so ZipHasEntry is false for any other name, even one
  // the archive holds.
  for (const char* name : {"[Content_Types].xml", "mimetype"}) {
    if (archive->Find(name)) zipNames_.emplace_back(name);
  }
  if (const platform::zip::ZipEntry* entry = archive->Find("mimetype")) {
    // When the read fails, mimetype_ stays empty.
    if (const auto type = archive->Read(*entry)) mimetype_.assign(type->begin(), type->end());
  }
}

bool ContentFacts::ZipHasEntry(std::string_view name) const {
  LoadZip();
  return std::find(zipNames_.begin(), zipNames_.end(), name) != zipNames_.end();
}

std::string_view ContentFacts::ZipMimetype() const {
  LoadZip();
  return mimetype_;
}

bool ContentFacts::LooksLikeHtml() const {
  std::string_view text = AsText(bytes_, 4096);
  // Only the first 4096 bytes are examined, after a UTF-8 byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // At most 16 comments or declarations are skipped; a page with more of them before its first
  // tag, or with one not closed within the window, is not HTML. For "<!-- x -->\n<HTML>", the
  // comment is dropped, the newline is skipped and "<HTML>" matches "<html".
  for (int steps = 0; steps < 16; ++steps) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    if (text.starts_with("<?xml") || text.starts_with("<!--")) {
      const std::string_view close = text.starts_with("<!--") ? "-->" : "?>";
      const std::size_t end = text.find(close);
      if (end == std::string_view::npos) return false;
      text.remove_prefix(end + close.size());
      continue;
    }
    return StartsWithIgnoringCase(text, "<!doctype html") || StartsWithIgnoringCase(text, "<html") ||
           StartsWithIgnoringCase(text, "<head") || StartsWithIgnoringCase(text, "<body");
  }
  return false;
}

bool ContentFacts::LooksLikeText() const {
  const std::string_view text = AsText(bytes_, std::size_t{64} << 10);
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
  // Checks the same 64 KiB window as the control count.
  if (encoding::LooksLikeBomlessUtf16(bytes_.first(text.size()))) return true;
  std::size_t controls = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // A NUL byte, once the UTF-16 cases above are ruled out, marks binary data.
    if (b == 0) return false;
    // Tab, line breaks, form feed, ESC (JIS) and the old end-of-file mark are text.
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A && b != 0x1B) ++controls;
    if (b == 0x7F) ++controls;
  }
  // At most 1% control bytes: a full window of 65536 bytes allows 655, a 50-byte file allows none,
  // and an empty file counts as text.
  return controls * 100 <= text.size();
}

}  // namespace scrivo
