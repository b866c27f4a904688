/*
 * Registers the Office Open XML format: its extensions, a content check and a reader. The check
 * accepts a zip holding [Content_Types].xml or a compound file with an EncryptedPackage stream.
 * The reader converts the main text, then adds the documents OoxmlEmbeddedParts finds.
 */
#include "converter/readers/ooxml/ooxml_format.h"

#include "converter/core/embedded_hook.h"
#include "converter/readers/ooxml/embedded_parts.h"
#include "converter/readers/ooxml/ooxml_reader.h"

namespace scrivo {

FormatRow OfficeOpenXmlFormat() {
  return {"Office Open XML", "docx docm dotx dotm xlsx xlsm xltx xltm pptx pptm potx ppsx", TextEncoding::kUtf8, nullptr,
          [](const ContentFacts& facts) {
            // A password-protected package is a compound file holding the package.
            if ((facts.IsZip() && facts.ZipHasEntry("[Content_Types].xml")) ||
                (facts.IsCompoundFile() && facts.HasRootStream(u"EncryptedPackage"))) {
              return ContentMatch{Confidence::kCertain, "docx"};
            }
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            return WithEmbedded(OoxmlReader().Read(f, o.sheets), f, o, OoxmlEmbeddedParts);
          }};
}

}  // namespace scrivo
