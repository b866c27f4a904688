/*
 * Splits an mbox into its messages and returns each one as an embedded .eml document, with no text
 * of its own. Read finds the leading "From " line, then for each message scans for the next "From
 * " line that follows a blank line. The span between them goes through Unescaped and MailMetadata.
 * Count and byte caps decide which messages are handed over, and one warning sums up the rest.
 */
#include "converter/readers/mail/mbox_reader.h"

#include <string>
#include <string_view>

#include "converter/readers/mail/mail_reader.h"

namespace scrivo {
namespace {

// The match is case-sensitive and must be at the start of the line.
bool IsFromLine(std::string_view text, std::size_t at) { return text.compare(at, 5, "From ") == 0; }

// The message between two "From " lines: the separating blank line dropped,
// ">From " (and ">>From " ...) lines given back one '>' less.
std::string Unescaped(std::string_view message) {
  // Drops one line break, so the blank line before the next "From " stays with the separator:
  // "text\r\n\r\n" becomes "text\r\n".
  if (message.ends_with("\r\n\r\n")) message.remove_suffix(2);
  else if (message.ends_with("\n\n")) message.remove_suffix(1);
  std::string out;
  out.reserve(message.size());
  std::size_t at = 0;
  while (at < message.size()) {
    const std::size_t lf = message.find('\n', at);
    const std::size_t end = lf == std::string_view::npos ? message.size() : lf + 1;
    std::string_view line = message.substr(at, end - at);
    const std::size_t quotes = line.find_first_not_of('>');
    // Only a run of '>' followed by "From " loses one '>', so ">>From x" becomes ">From x"; a line
    // of nothing but '>' stays as it is.
    if (quotes != std::string_view::npos && quotes > 0 && line.substr(quotes).starts_with("From ")) {
      line.remove_prefix(1);
    }
    out += line;
    at = end;
  }
  return out;
}

}  // namespace

ReadResult MboxReader::Read(const InputFile& file, std::uint64_t budget, std::size_t maxMessages) {
  const auto bytes = file.Bytes();
  const std::string_view box(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Blank lines before the first "From " line are allowed.
  std::size_t start = box.find_first_not_of("\r\n");
  if (start == std::string_view::npos || !IsFromLine(box, start)) {
    return ReadResult::Failure("not a mailbox: it does not start with a \"From \" line");
  }
  ReadResult result;
  // Keeps the starting budget for the warning, because budget shrinks as messages are taken.
  const std::uint64_t allowed = budget;
  std::size_t leftOut = 0;
  bool stopped = false;
  while (start < box.size()) {
    // The message starts after its "From " line and ends before the next
    // "From " line that follows an empty line.
    const std::size_t lineEnd = box.find('\n', start);
    const std::size_t first = lineEnd == std::string_view::npos ? box.size() : lineEnd + 1;
    std::size_t next = box.size();
    for (std::size_t at = first; at < box.size();) {
      const std::size_t lf = box.find('\n', at);
      if (lf == std::string_view::npos) break;
      const std::size_t following = lf + 1;
      // A blank line may end in LF or in CRLF.
      const bool blank = lf == at || (lf == at + 1 && box[at] == '\r');
      if (blank && IsFromLine(box, following)) {
        next = following;
        break;
      }
      at = following;
    }
    const std::string_view message = box.substr(first, next - first);
    // Once one message is too large, stopped stays set, so later messages are left out even when
    // they would fit.
    if (result.embedded.size() >= maxMessages || stopped) {
      ++leftOut;
    } else if (message.size() > budget) {
      stopped = true;
      ++leftOut;
    } else {
      // The budget is charged with the escaped size, before Unescaped.
      budget -= message.size();
      EmbeddedDocument document;
      // Numbers follow the position among the messages handed over, from 1.
      document.name = std::to_string(result.embedded.size() + 1) + ".eml";
      const std::string text = Unescaped(message);
      document.bytes.assign(text.begin(), text.end());
      document.metadata = MailMetadata(text);
      result.embedded.push_back(std::move(document));
    }
    start = next;
  }
  if (leftOut > 0) {
    // The budget is shown in whole MiB, rounded down, so 1.5 MiB reads "1 MiB".
    result.MarkPartial(std::to_string(leftOut) + " messages left out: a mailbox hands over at most " +
                       std::to_string(maxMessages) + " messages and " + std::to_string(allowed >> 20) +
                       " MiB");
  }
  return result;
}

}  // namespace scrivo
