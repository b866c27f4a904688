/*
 * Turns the documents found inside a document into PreparedText entries and joins them into one
 * plain text. PrepareMembers lets an EmbeddedWalk read each member and stores each outcome as the
 * walk reports it, so the list keeps the walk's order. PlainTextWithMembers appends each member's
 * naming line and text after the container's own bytes.
 */
#include "converter/main/member_texts.h"

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "converter/main/embedded_walk.h"
#include "converter/main/json_record.h"

namespace scrivo {

std::vector<PreparedText> PrepareMembers(const std::string& path, std::span<const std::uint8_t> bytes, ReadResult& top,
                                         const ConvertOptions& options, OutputMode mode) {
  std::vector<PreparedText> members;
  // A fresh converter for each member, so no converter state carries from one member to the next;
  // format receives the name of the format that read it.
  MemberReader read = [](const InputFile& file, ConvertOptions& memberOptions, std::string& format) {
    DocumentConverter converter(Formats());
    ReadResult result = converter.Dispatch(file, memberOptions);
    format = std::string(converter.Format());
    return result;
  };
  EmbeddedWalk walk(read, options, [&](MemberOutcome outcome) {
    PreparedText member;
    member.path = std::move(outcome.path);
    member.container = std::move(outcome.container);
    member.depth = outcome.depth;
    member.format = std::move(outcome.format);
    member.inputBytes = outcome.inputBytes;
    member.seconds = outcome.seconds;
    ReadResult& result = outcome.result;
    member.warnings = std::move(result.warnings);
    member.metadataJson = MetadataJson(result.metadata);
    // A failed member keeps its warnings, metadata and error, but no text, and converted stays
    // false.
    if (result.Failed()) {
      member.error = std::move(result.error);
    } else {
      member.converted = true;
      member.mode = mode;
      member.partial = result.Partial();
      NeutralizeSeparators(result.text);
      member.bytes = EncodeOutput(DocumentText{std::move(result.text), result.encoding}, mode);
    }
    members.push_back(std::move(member));
  });
  walk.Walk(path, bytes, top);
  return members;
}

std::string PlainTextWithMembers(const PreparedText& prepared, std::string* failures) {
  std::string out = prepared.bytes;
  for (const PreparedText& member : prepared.members) {
    // Each member starts on a new line: "\r\n" is added when the text so far does not end in '\n'.
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    if (!member.converted) {
      (failures ? *failures : out) += "error in " + member.path + "\n";
      continue;
    }
    // The naming line is encoded in the container's output mode, so it matches the bytes around
    // it.
    out += EncodeOutput(DocumentText{NamingLine(member.path), TextEncoding::kUtf8}, prepared.mode);
    out += member.bytes;
  }
  return out;
}

}  // namespace scrivo
