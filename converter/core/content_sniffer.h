// What a document is by its bytes, for files whose extension says nothing or
// says wrong. The facts are gathered lazily and once: compound-file stream
// names, a zip package's content-type list and "mimetype" entry, the first
// bytes. Each format row asks them what it needs through its recogniser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/input_file.h"
#include "platform/bytes/byte_reader.h"

namespace scrivo {

class ContentFacts {
 public:
  explicit ContentFacts(platform::ByteSpan bytes) : bytes_(bytes) {}
  // The file's own compound-file parse is used (and kept for its reader).
  explicit ContentFacts(const InputFile& file) : bytes_(file.Bytes()), file_(&file) {}

  platform::ByteSpan Bytes() const { return bytes_; }
  // The first kHeadBytes bytes, as text.
  std::string_view Head() const;
  static constexpr std::size_t kHeadBytes = 1024;

  bool IsCompoundFile() const;
  // True when the compound file's root holds a stream or storage of that name
  // (letters compared without case).
  bool HasRootStream(std::u16string_view name) const;

  bool IsZip() const;
  bool ZipHasEntry(std::string_view name) const;
  // The zip's "mimetype" entry, empty when it has none.
  std::string_view ZipMimetype() const;

  // An HTML page: after a byte-order mark, blanks and comments or an XML
  // declaration, a doctype or one of the tags a page opens with.
  bool LooksLikeHtml() const;
  // Text, not binary data: no NUL bytes (UTF-16 with a byte-order mark or a
  // recognisable shape aside) and hardly any other control characters in the
  // first 64 KiB.
  bool LooksLikeText() const;

 private:
  void LoadCompound() const;
  void LoadZip() const;

  platform::ByteSpan bytes_;
  const InputFile* file_ = nullptr;
  mutable bool compoundLoaded_ = false;
  mutable std::vector<std::u16string> streams_;
  mutable bool zipLoaded_ = false;
  mutable bool zipOpened_ = false;
  mutable std::vector<std::string> zipNames_;
  mutable std::string mimetype_;
};

// How surely a row's recogniser knows the bytes: kCertain outranks the
// extension (a .doc that is really a PDF goes to the PDF reader); kLikely only
// decides where the extension has no reader (RTF, whose signature may open
// other text).
enum class Confidence : std::uint8_t { kNone, kLikely, kCertain };

struct ContentMatch {
  Confidence confidence = Confidence::kNone;
  // The extension whose options apply when the row is chosen by content.
  std::string_view extension;
  explicit operator bool() const { return confidence != Confidence::kNone; }
};

}  // namespace scrivo
