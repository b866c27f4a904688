// Documents inside documents, read in turn: the members an archive, a mail
// or a document hands back in ReadResult::embedded are read depth first,
// each by the reader its name and bytes call for, and each gives one
// outcome, in order (a member, then the documents inside it, then the next
// member). For one top-level document:
//   - documents nest at most limits::kMaxEmbeddingDepth deep (the top level
//     is depth 0); the members of a document at that depth are left out and
//     its outcome says how many;
//   - a container hands over at most limits::kMaxEmbeddedDocuments members;
//   - everything unpacked below the top level together stays within the
//     budget the top level was read with (ConvertOptions::unpackBudget);
//   - a member whose bytes are those of a document that holds it (a zip
//     inside itself) is not read again;
//   - the members' texts together stay within limits::kMaxTextBytes;
//   - a member that cannot be taken out or read is a failed outcome, and the
//     rest go on.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "converter/core/convert_options.h"
#include "converter/core/input_file.h"
#include "converter/core/read_result.h"

namespace scrivo {

struct MemberOutcome {
  std::string path;       // the container's path, "!/", the member's name
  std::string container;  // the path of the document that holds it
  int depth = 1;
  std::string format;     // the reader that read it, empty when none did
  ReadResult result;      // failed with the reason when it was not read
  std::uint64_t inputBytes = 0;
  double seconds = 0;
};

// Reads one member as a top-level document is read; names its reader in `format`.
using MemberReader = std::function<ReadResult(const InputFile& file, ConvertOptions& options, std::string& format)>;
using MemberSink = std::function<void(MemberOutcome outcome)>;

// The line that names a member before its text in plain output: a file
// separator (0x1C), "==> ", the member's path (control characters as '?')
// and " <==", with a CR LF. No document's text holds it: NeutralizeSeparators
// takes the file separators out of every text written beside such lines.
std::string NamingLine(std::string_view path);
void NeutralizeSeparators(std::string& text);

class EmbeddedWalk {
 public:
  EmbeddedWalk(MemberReader read, ConvertOptions options, MemberSink sink)
      : read_(std::move(read)), options_(std::move(options)), sink_(std::move(sink)) {}

  // Reads the documents `top` holds (taking them out of it); `top` is the
  // result of the document at `path` whose bytes are `bytes`.
  void Walk(const std::string& path, std::span<const std::uint8_t> bytes, ReadResult& top);

 private:
  void Members(const std::string& container, std::vector<EmbeddedDocument> members, int depth);
  bool InsideItself(std::span<const std::uint8_t> bytes) const;
  // Drops what may not be read below `result` (too deep, too many) and
  // counts what is kept against the budget.
  std::vector<EmbeddedDocument> Admit(ReadResult& result, int depth);

  MemberReader read_;
  ConvertOptions options_;
  MemberSink sink_;
  std::uint64_t budget_ = 0;
  std::uint64_t textLeft_ = 0;
  std::vector<std::span<const std::uint8_t>> ancestors_;  // the bytes of the documents above
};

}  // namespace scrivo
