// The OpenDocument namespaces the readers look at.
#pragma once

#include <string_view>

namespace scrivo::odf::ns {

// Elements and attributes are matched by these URIs and their local names, so any prefix a
// document binds to these URIs works, and these strings must match what the parser reports
// exactly.
inline constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view kDraw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
inline constexpr std::string_view kStyle = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
inline constexpr std::string_view kSvg = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
inline constexpr std::string_view kMeta = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
inline constexpr std::string_view kPresentation =
    "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0";

}  // namespace scrivo::odf::ns
