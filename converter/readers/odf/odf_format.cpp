/*
 * Registers the OpenDocument format: its extensions, UTF-8 text and two hooks. The content check
 * is certain for a zip whose mimetype starts with the OASIS prefix and gives no match for anything
 * else. The read hook runs OdfReader and then adds the embedded objects.
 */
#include "converter/readers/odf/odf_format.h"

#include "converter/core/embedded_hook.h"
#include "converter/readers/odf/embedded_objects.h"
#include "converter/readers/odf/odf_reader.h"

namespace scrivo {

FormatRow OpenDocumentFormat() {
  return {"OpenDocument", "odt ott fodt ods ots fods odp otp fodp", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            if (facts.IsZip() && facts.ZipMimetype().starts_with("application/vnd.oasis.opendocument.")) {
              return ContentMatch{Confidence::kCertain, "odt"};
            }
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            return WithEmbedded(OdfReader().Read(f, o.sheets), f, o, OdfEmbeddedObjects);
          }};
}

}  // namespace scrivo
