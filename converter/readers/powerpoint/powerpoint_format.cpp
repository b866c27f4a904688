#include "converter/readers/powerpoint/powerpoint_format.h"

#include "converter/readers/powerpoint/powerpoint_reader.h"

namespace scrivo {

FormatRow PowerPointFormat() {
  return {"PowerPoint", "ppt", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            if (facts.IsCompoundFile() && facts.HasRootStream(u"PowerPoint Document")) return ContentMatch{Confidence::kCertain, "ppt"};
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions&) { return PowerPointReader().Read(f); }};
}

}  // namespace scrivo
