/*
 * Builds the Word row of the format registry: the extensions it claims, when it takes them, how it
 * recognises content, and a read that adds the document's embedded objects to the reader's result.
 */
#include "converter/readers/word/word_format.h"

#include "converter/core/embedded_hook.h"
#include "converter/readers/word/embedded_objects.h"
#include "converter/readers/word/word_reader.h"

namespace scrivo {

FormatRow WordFormat() {
  // Every extension but doc is taken; doc only when the options choose this reader.
  return {"Word", "doc wbk dot rtf wri", TextEncoding::kUtf8,
          [](std::string_view ext, const ConvertOptions& o) { return ext != "doc" || o.docReader == DocReaderChoice::kWord; },
          [](const ContentFacts& facts) {
            if (facts.IsCompoundFile() && facts.HasRootStream(u"WordDocument")) return ContentMatch{Confidence::kCertain, "dot"};
            if (facts.Head().starts_with("{\\rtf")) return ContentMatch{Confidence::kLikely, "rtf"};
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            return WithEmbedded(WordReader().Read(f), f, o, WordEmbeddedObjects);
          }};
}

}  // namespace scrivo
