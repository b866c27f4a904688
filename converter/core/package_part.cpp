/*
 * Reads one zip entry as XML, inflating it piece by piece straight into a parser. Each result is
 * sorted into read, missing or broken, with a reason that names the entry. The by-name overload
 * only looks the entry up; the other streams it and picks which failure to report.
 */
#include "converter/core/package_part.h"

namespace scrivo {

using platform::zip::ZipError;

PartRead ParsePackagePart(platform::zip::ZipArchive& archive, std::string_view name,
                          platform::xml::XmlHandler& handler, const PartOptions& options) {
  const platform::zip::ZipEntry* entry = archive.Find(name);
  if (!entry) return {PartRead::Status::kMissing, std::string(name) + ": missing"};
  return ParsePackagePart(archive, *entry, handler, options);
}

PartRead ParsePackagePart(platform::zip::ZipArchive& archive, const platform::zip::ZipEntry& entry,
                          platform::xml::XmlHandler& handler, const PartOptions& options) {
  platform::xml::XmlParser parser(handler, options.xml);
  bool enough = false;
  // Returning false from this callback stops the inflation; whether there is enough is asked after
  // every piece the parser accepts.
  const bool inflated = archive.Stream(entry, [&](std::string_view chunk) {
    if (!parser.Feed(chunk, false)) return false;
    enough = options.enough && options.enough();
    return !enough;
  });
  // Enough text, or a handler that found what it wanted: read.
  if (enough || parser.Stopped()) return {};
  const auto broken = [&](std::string_view why) {
    return PartRead{PartRead::Status::kBroken, entry.name + ": " + std::string(why)};
  };
  // A parse error stops the stream too; the parser's reason is the one.
  if (!parser.Error().empty()) return broken(parser.Error());
  if (!inflated) return broken(platform::zip::ZipErrorText(archive.LastError()));
  // The last call, marked as the end, lets the parser report elements still open.
  if (!parser.Feed({}, true)) return broken(parser.Error());
  return {};
}

}  // namespace scrivo
