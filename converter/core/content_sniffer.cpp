#include "converter/core/content_sniffer.h"

#include <algorithm>
#include <optional>

#include "converter/core/limits.h"
#include "converter/readers/image/image_reader.h"
#include "platform/cfb/compound_file.h"
#include "platform/zip/zip_archive.h"

namespace scrivo {
namespace {

using platform::ByteSpan;

std::string_view AsText(ByteSpan bytes, std::size_t max) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), max));
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

ContentKind CompoundKind(ByteSpan bytes) {
  const auto file = platform::CompoundFile::Parse(bytes);
  if (!file) return ContentKind::kUnknown;
  const auto names = file->RootStreamNames();
  auto has = [&names](std::u16string_view wanted) {
    return std::any_of(names.begin(), names.end(), [wanted](const std::u16string& n) {
      if (n.size() != wanted.size()) return false;
      for (std::size_t i = 0; i < n.size(); ++i) {
        char16_t a = n[i], b = wanted[i];
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
        if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
        if (a != b) return false;
      }
      return true;
    });
  };
  if (has(u"WordDocument")) return ContentKind::kWordCompound;
  if (has(u"Workbook") || has(u"Book")) return ContentKind::kExcelCompound;
  if (has(u"PowerPoint Document")) return ContentKind::kPowerPointCompound;
  if (has(u"DocumentText")) return ContentKind::kIchitaroCompound;
  if (has(u"EncryptedPackage")) return ContentKind::kOfficeOpenXml;  // a password-protected package
  return ContentKind::kUnknown;
}

ContentKind PackageKind(ByteSpan bytes) {
  // Only the small "mimetype" entry is ever inflated here.
  auto archive = platform::zip::ZipArchive::Open(bytes, 4096);
  if (!archive) return ContentKind::kUnknown;
  if (archive->Find("[Content_Types].xml")) return ContentKind::kOfficeOpenXml;
  const platform::zip::ZipEntry* mimetype = archive->Find("mimetype");
  if (!mimetype) return ContentKind::kUnknown;
  const auto type = archive->Read(*mimetype);
  if (!type) return ContentKind::kUnknown;
  if (type->starts_with("application/epub+zip")) return ContentKind::kEpub;
  if (type->starts_with("application/vnd.oasis.opendocument.")) return ContentKind::kOpenDocument;
  return ContentKind::kUnknown;
}

// An HTML page starts (after a byte-order mark, blanks and comments or an XML
// declaration) with a doctype or one of the tags a page opens with.
bool LooksLikeHtml(ByteSpan bytes) {
  std::string_view text = AsText(bytes, 4096);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (int steps = 0; steps < 16; ++steps) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    if (text.starts_with("<?xml") || text.starts_with("<!--")) {
      const std::string_view close = text.starts_with("<!--") ? "-->" : "?>";
      const std::size_t end = text.find(close);
      if (end == std::string_view::npos) return false;
      text.remove_prefix(end + close.size());
      continue;
    }
    return StartsWithIgnoringCase(text, "<!doctype html") ||
           StartsWithIgnoringCase(text, "<html") || StartsWithIgnoringCase(text, "<head") ||
           StartsWithIgnoringCase(text, "<body");
  }
  return false;
}

}  // namespace

ContentKind RecogniseContent(ByteSpan bytes) {
  const std::string_view head = AsText(bytes, 1024);
  if (platform::CompoundFile::HasSignature(bytes)) return CompoundKind(bytes);
  if (head.starts_with("%PDF-")) return ContentKind::kPdf;
  if (head.starts_with("{\\rtf")) return ContentKind::kRtf;
  if (platform::zip::ZipArchive::HasSignature(bytes)) return PackageKind(bytes);
  if (image::IsImageFile(bytes)) return ContentKind::kImage;
  if (LooksLikeHtml(bytes)) return ContentKind::kHtml;
  return ContentKind::kUnknown;
}

ContentRow RowForContent(ContentKind kind) {
  switch (kind) {
    case ContentKind::kWordCompound:
      return {"Word", "dot"};
    case ContentKind::kRtf:
      return {"Word", "rtf"};
    case ContentKind::kExcelCompound:
      return {"Excel", "xls"};
    case ContentKind::kPowerPointCompound:
      return {"PowerPoint", "ppt"};
    case ContentKind::kIchitaroCompound:
      return {"Ichitaro", "jtd"};
    case ContentKind::kPdf:
      return {"PDF", "pdf"};
    case ContentKind::kImage:
      return {"Image", "jpg"};
    case ContentKind::kOfficeOpenXml:
      return {"Office Open XML", "docx"};
    case ContentKind::kOpenDocument:
      return {"OpenDocument", "odt"};
    case ContentKind::kEpub:
      return {"EPUB", "epub"};
    case ContentKind::kUnknown:
    case ContentKind::kHtml:
      break;
  }
  return {};
}

}  // namespace scrivo
