/*
 * Registers the PowerPoint reader. Content counts as certain when it is a compound file with a
 * root "PowerPoint Document" stream. Reading runs PowerPointReader, then WithEmbedded with
 * PowerPointEmbeddedObjects.
 */
#include "converter/readers/powerpoint/powerpoint_format.h"

#include "converter/core/embedded_hook.h"
#include "converter/readers/powerpoint/embedded_objects.h"
#include "converter/readers/powerpoint/powerpoint_reader.h"

namespace scrivo {

FormatRow PowerPointFormat() {
  return {"PowerPoint", "ppt", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            if (facts.IsCompoundFile() && facts.HasRootStream(u"PowerPoint Document")) return ContentMatch{Confidence::kCertain, "ppt"};
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            return WithEmbedded(PowerPointReader().Read(f), f, o, PowerPointEmbeddedObjects);
          }};
}

}  // namespace scrivo
