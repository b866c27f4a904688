#include "platform/xml/xml_parser.h"

// The amplification guard is declared only with DTD support, which the
// system's expat is built with; where the call is refused at run time,
// entity declarations are refused instead.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
#include <climits>

namespace platform::xml {
namespace {

// Separates namespace URI and local name in expat's names; it cannot occur in
// a namespace URI (expat rejects one that holds it).
constexpr char kSeparator = '\x1F';

#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4)
#define SCRIVO_EXPAT_HAS_AMPLIFICATION_GUARD 1
#endif

}  // namespace

XmlName XmlAttributes::Split(std::string_view qualified) {
  const std::size_t cut = qualified.rfind(kSeparator);
  if (cut == std::string_view::npos) return {{}, qualified};
  return {qualified.substr(0, cut), qualified.substr(cut + 1)};
}

std::optional<std::string_view> XmlAttributes::Get(std::string_view local) const {
  for (const char** p = pairs_; p && p[0]; p += 2) {
    if (Split(p[0]).local == local) return std::string_view(p[1]);
  }
  return std::nullopt;
}

std::optional<std::string_view> XmlAttributes::Get(std::string_view ns,
                                                   std::string_view local) const {
  for (const char** p = pairs_; p && p[0]; p += 2) {
    const XmlName name = Split(p[0]);
    if (name.local == local && name.ns == ns) return std::string_view(p[1]);
  }
  return std::nullopt;
}

struct XmlParser::Callbacks {
  static XmlParser& Self(void* user) { return *static_cast<XmlParser*>(user); }

  static void Start(void* user, const XML_Char* name, const XML_Char** attributes) {
    XmlParser& self = Self(user);
    if (self.stopped_) return;
    if (++self.depth_ > self.options_.maxDepth) {
      self.Abort("elements nested too deep");
      return;
    }
    self.handler_.StartElement(XmlAttributes::Split(name), XmlAttributes(attributes));
  }
  static void End(void* user, const XML_Char* name) {
    XmlParser& self = Self(user);
    if (self.stopped_) return;
    if (self.depth_ > 0) --self.depth_;
    self.handler_.EndElement(XmlAttributes::Split(name));
  }
  static void Text(void* user, const XML_Char* text, int length) {
    XmlParser& self = Self(user);
    if (self.stopped_ || length <= 0) return;
    self.handler_.Characters(std::string_view(text, static_cast<std::size_t>(length)));
  }
  static void Skipped(void* user, const XML_Char* name, int isParameterEntity) {
    XmlParser& self = Self(user);
    if (self.stopped_ || isParameterEntity) return;
    self.handler_.SkippedEntity(name);
  }
  static void NamespaceStart(void* user, const XML_Char* prefix, const XML_Char* uri) {
    XmlParser& self = Self(user);
    if (self.stopped_) return;
    self.handler_.StartNamespace(prefix ? prefix : "", uri ? uri : "");
  }
  static void NamespaceEnd(void* user, const XML_Char* prefix) {
    XmlParser& self = Self(user);
    if (self.stopped_) return;
    self.handler_.EndNamespace(prefix ? prefix : "");
  }
  static void EntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                const XML_Char*, const XML_Char*, const XML_Char*) {
    Self(user).Abort("entity declarations are not accepted");
  }
};

XmlParser::XmlParser(XmlHandler& handler, Options options) : handler_(handler), options_(options) {
  XML_Parser parser = XML_ParserCreateNS("UTF-8", kSeparator);
  parser_ = parser;
  if (!parser) return;
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, Callbacks::Start, Callbacks::End);
  XML_SetCharacterDataHandler(parser, Callbacks::Text);
  XML_SetSkippedEntityHandler(parser, Callbacks::Skipped);
  XML_SetNamespaceDeclHandler(parser, Callbacks::NamespaceStart, Callbacks::NamespaceEnd);
  // As if the document named an external DTD (which is never read): expat
  // then passes undeclared entities on instead of rejecting them.
  if (options_.undeclaredEntities) XML_UseForeignDTD(parser, XML_TRUE);
  // External DTDs and parameter entities are never read; with no external
  // entity handler, external entities are never fetched either.
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  bool guarded = false;
#ifdef SCRIVO_EXPAT_HAS_AMPLIFICATION_GUARD
  guarded = XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, 100.0f) == XML_TRUE &&
            XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, 8u << 20) == XML_TRUE;
#endif
  if (!guarded) XML_SetEntityDeclHandler(parser, Callbacks::EntityDeclaration);
}

XmlParser::~XmlParser() {
  if (parser_) XML_ParserFree(static_cast<XML_Parser>(parser_));
}

void XmlParser::Abort(std::string why) {
  if (stopped_) return;
  stopped_ = true;
  error_ = std::move(why);
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

void XmlParser::Stop() {
  if (!stopped_) stoppedByHandler_ = true;
  Abort("stopped");
}

bool XmlParser::Feed(std::string_view chunk, bool last) {
  if (!parser_) {
    error_ = "out of memory";
    return false;
  }
  if (stopped_) return false;
  XML_Parser parser = static_cast<XML_Parser>(parser_);
  // expat takes an int length: large pieces go in slices.
  constexpr std::size_t kSlice = std::size_t{1} << 30;
  do {
    const std::size_t n = std::min(chunk.size(), kSlice);
    const bool final = last && n == chunk.size();
    if (XML_Parse(parser, chunk.data(), static_cast<int>(n), final ? XML_TRUE : XML_FALSE) !=
        XML_STATUS_OK) {
      if (!stopped_) {
        stopped_ = true;
        error_ = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                 std::to_string(XML_GetCurrentLineNumber(parser));
      }
      return false;
    }
    chunk.remove_prefix(n);
  } while (!chunk.empty());
  return true;
}

std::string XmlParser::Error() const { return error_; }

bool ParseXml(std::string_view document, XmlHandler& handler, XmlParser::Options options,
              std::string* error) {
  XmlParser parser(handler, options);
  const bool ok = parser.Feed(document, true);
  if (!ok && error) *error = parser.Error();
  return ok;
}

}  // namespace platform::xml
