#include "converter/readers/pdf/pdf_format.h"

#include "converter/core/embedded_hook.h"
#include "converter/readers/pdf/embedded_files.h"
#include "converter/readers/pdf/pdf_reader.h"

namespace scrivo {

FormatRow PdfFormat() {
  return {"PDF", "pdf", TextEncoding::kUtf8,
          [](std::string_view, const ConvertOptions& o) { return o.pdf.enabled; },
          [](const ContentFacts& facts) {
            if (facts.Head().starts_with("%PDF-")) return ContentMatch{Confidence::kCertain, "pdf"};
            return ContentMatch{};
          },
          [](const InputFile& f, const ConvertOptions& o) {
            pdf::PdfReader reader;
            ReadResult result = reader.Read(f, o.pdf.progress, o.pdf.progressUser, {o.pdf.rawOrder, o.unicodeOutput, &o.ocr});
            if (!result.Failed()) reader.ocr().ApplyTo(result);
            return WithEmbedded(std::move(result), f, o, pdf::PdfEmbeddedFiles);
          }};
}

}  // namespace scrivo
