// What a reader hands back for one document: its text, whether all of it was
// read, why not, and what the document says about itself.
//
//   kRead     the whole document was read (its text may be empty: a document
//             without text).
//   kPartial  some text was read and some was lost; `warnings` name what
//             (a page, a part, a stream, the text limit).
//   kFailed   nothing usable was read; `error` names what broke, in words a
//             user can act on ("not an Excel workbook: no BOF record").
//
// Readers never print: every reason travels in the result, and the driver
// decides what the user sees (`error in <path>`, a JSON record, --verbose).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/core/text_encoding.h"

namespace scrivo {

enum class ReadStatus : std::uint8_t { kRead, kPartial, kFailed };

// What a document stores about itself, where its format stores it. Empty
// strings and empty optionals are "not stated". Dates are ISO 8601
// ("2024-03-01T09:30:00Z", or without a zone when the format gives none).
struct DocumentMetadata {
  std::string title;
  std::string author;
  std::string subject;
  std::string keywords;
  std::string created;
  std::string modified;
  std::string lastSavedBy;
  std::string application;  // the creating application, or a PDF's producer
  std::string language;
  std::optional<std::int64_t> pages;
  std::optional<std::int64_t> sheets;
  std::optional<std::int64_t> slides;
  std::optional<std::int64_t> words;
  // Fields particular to one format, in the order the format gives them
  // (a mail's "from", "to", "cc"); keys are lower case.
  std::vector<std::pair<std::string, std::string>> extra;

  bool Empty() const {
    return title.empty() && author.empty() && subject.empty() && keywords.empty() && created.empty() &&
           modified.empty() && lastSavedBy.empty() && application.empty() && language.empty() && !pages &&
           !sheets && !slides && !words && extra.empty();
  }
};

// A document found inside another (an archive member, a mail attachment, an
// embedded object), handed back for the driver to read in its turn.
struct EmbeddedDocument {
  std::string name;  // its path inside the container ("docs/report.docx")
  std::vector<std::uint8_t> bytes;
  DocumentMetadata metadata;  // what the container says of it (a mail's headers)
  std::string error;          // set when it could not be taken out (encrypted, damaged)
};

struct ReadResult {
  std::string text;
  TextEncoding encoding = TextEncoding::kUtf8;  // kUtf8 or kShiftJis, never kAsAsked
  ReadStatus status = ReadStatus::kRead;
  std::string error;                  // why, when kFailed
  std::vector<std::string> warnings;  // what was lost or noticed, in reading order
  DocumentMetadata metadata;
  std::vector<EmbeddedDocument> embedded;

  static ReadResult Failure(std::string reason) {
    ReadResult result;
    result.status = ReadStatus::kFailed;
    result.error = std::move(reason);
    return result;
  }
  static ReadResult Read(std::string text, TextEncoding encoding = TextEncoding::kUtf8) {
    ReadResult result;
    result.text = std::move(text);
    result.encoding = encoding;
    return result;
  }

  bool Failed() const { return status == ReadStatus::kFailed; }
  // True when read, in whole or in part.
  explicit operator bool() const { return !Failed(); }
  bool Partial() const { return status == ReadStatus::kPartial; }
  // A note that changes nothing about what was read.
  void Warn(std::string warning) { warnings.push_back(std::move(warning)); }
  // Some of the document was lost: the text read stays, the reason is kept.
  void MarkPartial(std::string reason) {
    if (status == ReadStatus::kRead) status = ReadStatus::kPartial;
    warnings.push_back(std::move(reason));
  }

  // A result read with exactly these bytes (tests compare a result with its
  // expected text).
  friend bool operator==(const ReadResult& result, std::string_view bytes) {
    return !result.Failed() && result.text == bytes;
  }
  friend std::ostream& operator<<(std::ostream& out, const ReadResult& result) {
    if (result.Failed()) return out << "failed: " << result.error;
    return out << (result.encoding == TextEncoding::kUtf8 ? "utf-8:" : "shift_jis:") << result.text;
  }
};

}  // namespace scrivo
