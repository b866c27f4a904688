/*
 * Reads the documents held inside a converted document, depth first, passing each member's outcome
 * to the sink before the members inside it. One walk shares three pieces of state across the whole
 * tree. The unpack budget is lowered by Admit for each admitted set of members and handed to every
 * member's reader. The text allowance under limits::kMaxTextBytes trims each member's text. The
 * stack of ancestor bytes keeps a document from being read inside itself. Walk resets the budget
 * and the text allowance at each call.
 */
#include "converter/main/embedded_walk.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "converter/core/limits.h"
#include "converter/core/text_sink.h"

namespace scrivo {
namespace {

std::uint64_t BytesOf(const std::vector<EmbeddedDocument>& documents) {
  std::uint64_t total = 0;
  for (const EmbeddedDocument& document : documents) total += document.bytes.size();
  return total;
}

// What the container says of a member fills what its own reader left unsaid.
void MergeMetadata(DocumentMetadata& own, DocumentMetadata given) {
  // Extra fields match by key: one the member already has keeps its own value, and a key repeated
  // in `given` is taken only once.
  auto fill = [](std::string& mine, std::string& theirs) {
    if (mine.empty()) mine = std::move(theirs);
  };
  fill(own.title, given.title);
  fill(own.author, given.author);
  fill(own.subject, given.subject);
  fill(own.created, given.created);
  fill(own.modified, given.modified);
  for (auto& field : given.extra) {
    const bool present = std::any_of(own.extra.begin(), own.extra.end(),
                                     [&](const auto& mine) { return mine.first == field.first; });
    if (!present) own.extra.push_back(std::move(field));
  }
}

}  // namespace

std::string NamingLine(std::string_view path) {
  std::string line = "\x1C==> ";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Control characters and DEL become '?', so "a.zip!/x\ty" is named "a.zip!/x?y".
    line += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  line += " <==\r\n";
  return line;
}

void NeutralizeSeparators(std::string& text) {
  // 0x1C is no part of any character of the output encodings (never a trail
  // byte of Shift_JIS, nothing in JIS or EUC-JP's upper half), so a byte
  // swap is safe in every one of them.
  std::replace(text.begin(), text.end(), '\x1C', '?');
}

std::vector<EmbeddedDocument> EmbeddedWalk::Admit(ReadResult& result, int depth) {
  // The members are moved out and the vector cleared, so `result` no longer holds them whatever
  // happens next.
  std::vector<EmbeddedDocument> members = std::move(result.embedded);
  result.embedded.clear();
  if (members.empty()) return members;
  // Depth is checked before count: at the depth limit, every member is dropped and only their
  // number is reported.
  if (depth >= limits::kMaxEmbeddingDepth) {
    result.MarkPartial(std::to_string(members.size()) + " documents inside left unread: documents nest at most " +
                       std::to_string(limits::kMaxEmbeddingDepth) + " deep");
    return {};
  }
  if (members.size() > limits::kMaxEmbeddedDocuments) {
    result.MarkPartial(std::to_string(members.size() - limits::kMaxEmbeddedDocuments) +
                       " documents inside left out: a container hands over at most " +
                       std::to_string(limits::kMaxEmbeddedDocuments));
    // The first members in the container's order are kept; the rest are dropped.
    members.resize(limits::kMaxEmbeddedDocuments);
  }
  // The reader kept within the budget it was given; what it took is gone
  // from the budget of everything below.
  budget_ -= std::min(budget_, BytesOf(members));
  return members;
}

void EmbeddedWalk::Walk(const std::string& path, std::span<const std::uint8_t> bytes, ReadResult& top) {
  budget_ = options_.unpackBudget;
  textLeft_ = limits::kMaxTextBytes;
  std::vector<EmbeddedDocument> members = Admit(top, 0);
  if (members.empty()) return;
  // The top document's bytes are the first ancestor, so a member identical to it is caught.
  ancestors_ = {bytes};
  Members(path, std::move(members), 1);
}

bool EmbeddedWalk::InsideItself(std::span<const std::uint8_t> bytes) const {
  return std::any_of(ancestors_.begin(), ancestors_.end(), [&](std::span<const std::uint8_t> above) {
    // Sizes are compared first, so only spans of equal length are compared byte by byte.
    return above.size() == bytes.size() && std::equal(above.begin(), above.end(), bytes.begin());
  });
}

void EmbeddedWalk::Members(const std::string& container, std::vector<EmbeddedDocument> members, int depth) {
  for (EmbeddedDocument& member : members) {
    const auto start = std::chrono::steady_clock::now();
    MemberOutcome outcome;
    outcome.path = container + "!/" + member.name;
    outcome.container = container;
    outcome.depth = depth;
    outcome.inputBytes = member.bytes.size();
    std::optional<InputFile> file;
    if (!member.error.empty()) {
      outcome.result = ReadResult::Failure(std::move(member.error));
    } else if (InsideItself(member.bytes)) {
      outcome.result = ReadResult::Failure("not read again: the same bytes as a document that holds it");
    } else {
      // The member's bytes move into the file, which stays alive through the recursion below, so
      // the span pushed onto ancestors_ stays valid.
      file = InputFile::FromBytes(outcome.path, std::move(member.bytes));
      ConvertOptions options = options_;
      // Each reader gets the budget as it stands now, already lowered by whatever earlier members
      // and their contents took.
      options.unpackBudget = budget_;
      try {
        outcome.result = read_(*file, options, outcome.format);
      } catch (const std::bad_alloc&) {
        outcome.result = ReadResult::Failure("out of memory");
      }
    }
    // The container's metadata is merged into failed outcomes too.
    MergeMetadata(outcome.result.metadata, std::move(member.metadata));
    if (outcome.result.text.size() > textLeft_) {
      // Text beyond the allowance is cut through a TextSink; once textLeft_ reaches 0, every later
      // member's text is cut to nothing.
      TextSink sink(outcome.result.encoding, static_cast<std::size_t>(textLeft_));
      sink.Append(outcome.result.text);
      outcome.result = sink.Finish(std::move(outcome.result));
    }
    textLeft_ -= std::min<std::uint64_t>(textLeft_, outcome.result.text.size());
    std::vector<EmbeddedDocument> inner = outcome.result.Failed() ? std::vector<EmbeddedDocument>{}
                                                                  : Admit(outcome.result, depth);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The path is copied because the outcome moves into the sink.
    const std::string path = outcome.path;
    sink_(std::move(outcome));
    // `file` is empty when the member failed before reading, so nothing is pushed and the span is
    // never left dangling.
    if (!inner.empty() && file) {
      ancestors_.push_back(file->Bytes());
      Members(path, std::move(inner), depth + 1);
      ancestors_.pop_back();
    }
  }
}

}  // namespace scrivo
