/*
 * Turns the OLE object storages of a compound file into documents of their own for the driver.
 * OleObjectsIn walks the storages directly under one parent and lets the caller's test pick the
 * objects. It hands each to OleObjectDocument along with what is left of one shared byte budget.
 * OleObjectDocument tries a Package stream, then an Ole10Native stream, then a CONTENTS stream
 * starting with "%PDF-", then Word, Excel or PowerPoint streams; the first that fits decides the
 * kind. An object that is too large or cannot be taken out comes back named and with an error, and
 * OleObjectsIn turns that error into a warning.
 */
#include "converter/core/ole_objects.h"

#include <algorithm>

#include "platform/bytes/byte_reader.h"
#include "platform/cfb/compound_file_writer.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"

namespace scrivo {
namespace {

using platform::CompoundFile;

// Entry names are UTF-16 in the compound file and are turned into UTF-8 for document names.
std::string Narrow(std::u16string_view name) {
  std::string out;
  platform::unicode::AppendUtf16AsUtf8(out, name);
  return out;
}

// A name the Packager stored in the system's code page.
std::string AnsiName(platform::ByteSpan bytes) {
  // The name ends at its first NUL. Bytes that are not valid UTF-8 are read as CP932. Only the
  // part after the last '/' or '\' is kept, so a stored path gives its bare file name.
  std::string name(bytes.begin(), bytes.end());
  if (const std::size_t nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  if (!platform::unicode::IsValidUtf8(name)) name = platform::cp932::ToUtf8(name);
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The Packager's stream: its size, a flag, the file's name, where it came
// from, then (after a temporary path) the file's bytes.
bool ReadPackagerStream(platform::ByteSpan stream, EmbeddedDocument& document) {
  // No read is checked on its own: the single r.ok() after the data decides whether the stream
  // held everything.
  platform::ByteReader r(stream);
  r.u32le();
  r.u16le();
  // Takes the bytes up to the first NUL, or to the end when there is none, and steps over the NUL.
  auto cString = [&r]() {
    const platform::ByteSpan rest = r.data().subspan(r.pos(), r.remaining());
    const auto nul = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    const std::size_t n = static_cast<std::size_t>(nul - rest.begin());
    const platform::ByteSpan text = r.bytes(n);
    r.skip(1);
    return text;
  };
  const platform::ByteSpan name = cString();
  cString();  // the source path
  // A 32-bit field goes unread; then the temporary path is skipped by the length stored before it.
  r.u32le();
  const std::uint32_t tempLength = r.u32le();
  r.skip(tempLength);
  const std::uint32_t size = r.u32le();
  const platform::ByteSpan data = r.bytes(size);
  if (!r.ok()) return false;
  // An empty stored name keeps the base name already set.
  if (const std::string own = AnsiName(name); !own.empty()) document.name = own;
  document.bytes.assign(data.begin(), data.end());
  return true;
}

bool Contains(platform::ByteSpan bytes, std::string_view text) {
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return view.find(text) != std::string_view::npos;
}

}  // namespace

// The raw bytes are searched. "word/document" is tried first, so a zip that names both Word and
// Excel parts is called docx.
std::string_view OfficePackageExtension(std::span<const std::uint8_t> zip) {
  // The part names stand in the zip's headers as they are.
  if (Contains(zip, "word/document")) return "docx";
  if (Contains(zip, "xl/workbook")) return "xlsx";
  if (Contains(zip, "ppt/presentation")) return "pptx";
  return "zip";
}

std::optional<EmbeddedDocument> OleObjectDocument(const CompoundFile& file, std::uint32_t storage,
                                                  std::string_view baseName, std::uint64_t budget) {
  EmbeddedDocument document;
  // The result is nullopt when the child is missing or is not a stream (type 2). An empty vector
  // stands for "larger than the budget", and callers below read empty as too large.
  auto stream = [&](std::u16string_view name) -> std::optional<std::vector<std::uint8_t>> {
    const auto id = file.FindChild(storage, name);
    if (!id || file.EntryAt(*id).type != 2) return std::nullopt;
    if (file.EntryAt(*id).size > budget) return std::vector<std::uint8_t>{};
    return file.ReadStreamAt(*id);
  };
  // Gives the document a name and an error but no bytes.
  auto tooLarge = [&](std::string name) {
    document.name = std::move(name);
    document.error = "too large: the document's objects take more than they may";
    return document;
  };
  const std::string base(baseName);
  if (auto package = stream(u"Package")) {
    if (package->empty()) return tooLarge(base);
    // For example, base "object-12" with Word parts gives "object-12.docx".
    document.name = base + "." + std::string(OfficePackageExtension(*package));
    document.bytes = std::move(*package);
    return document;
  }
  if (auto native = stream(u"\x01Ole10Native")) {
    document.name = base;
    // Either failure still returns the document, named and with its error, so the caller can warn
    // about it.
    if (native->empty() || !ReadPackagerStream(*native, document)) {
      document.error = native->empty() ? "too large: the document's objects take more than they may"
                                       : "damaged: the packed file cannot be taken out";
    }
    if (document.bytes.size() > budget) return tooLarge(document.name);
    return document;
  }
  // A CONTENTS stream that does not begin with "%PDF-" is not taken, and the search goes on to the
  // Office streams.
  if (auto contents = stream(u"CONTENTS"); contents && contents->size() >= 5 &&
                                           std::string_view(reinterpret_cast<const char*>(contents->data()), 5) == "%PDF-") {
    document.name = base + ".pdf";
    document.bytes = std::move(*contents);
    return document;
  }
  struct Kind {
    std::u16string_view stream;
    std::string_view extension;
  };
  static constexpr Kind kKinds[] = {{u"WordDocument", "doc"},
                                    {u"Workbook", "xls"},
                                    {u"Book", "xls"},
                                    {u"PowerPoint Document", "ppt"}};
  // The first of these streams present in the storage decides the extension.
  for (const Kind& kind : kKinds) {
    if (!file.FindChild(storage, kind.stream)) continue;
    document.name = base + "." + std::string(kind.extension);
    std::string why;
    // The whole storage is copied within the budget. The copy's own "storage larger than allowed"
    // reason is given the same too-large text as the other kinds.
    auto tree = platform::CopyStorage(file, storage, budget, &why);
    if (!tree) {
      document.error = why == "storage larger than allowed" ? "too large: the document's objects take more than they may"
                                                            : "damaged: " + why;
      return document;
    }
    document.bytes = platform::WriteCompoundFile(*tree);
    return document;
  }
  // A storage with none of these streams holds no document the driver reads.
  return std::nullopt;
}

std::vector<EmbeddedDocument> OleObjectsIn(const CompoundFile& file, std::uint32_t parent,
                                           bool (*isObject)(std::u16string_view name), std::uint64_t budget,
                                           std::size_t maxObjects, std::vector<std::string>& warnings) {
  std::vector<EmbeddedDocument> found;
  std::size_t leftOut = 0;
  for (const std::uint32_t id : file.Children(parent)) {
    const CompoundFile::Entry& entry = file.EntryAt(id);
    // Only storages (type 1) whose names pass the caller's test are objects.
    if (entry.type != 1 || !isObject(entry.name)) continue;
    // Objects past maxObjects are counted, not read, for the one warning below.
    if (found.size() >= maxObjects) {
      ++leftOut;
      continue;
    }
    // Leading underscores are dropped: "_1234" gives "object-1234".
    std::string base = Narrow(entry.name);
    while (!base.empty() && base.front() == '_') base.erase(0, 1);
    auto document = OleObjectDocument(file, id, "object-" + base, budget);
    // Storages that hold no document count against neither maxObjects nor the budget.
    if (!document) continue;
    // The budget shrinks by the bytes taken and stops at zero rather than wrapping: 100 less 30
    // leaves 70, and 100 less 130 leaves 0.
    budget -= std::min<std::uint64_t>(budget, document->bytes.size());
    if (!document->error.empty()) warnings.push_back("embedded object not taken out: " + document->name + ": " + document->error);
    found.push_back(std::move(*document));
  }
  if (leftOut > 0) {
    warnings.push_back(std::to_string(leftOut) + " embedded objects left out: a document hands over at most " +
                       std::to_string(maxObjects));
  }
  return found;
}

}  // namespace scrivo
