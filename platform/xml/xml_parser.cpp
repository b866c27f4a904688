/*
 * Drives expat over the pieces handed to Feed and turns its C callbacks, reached through the
 * user-data pointer set to this parser, into XmlHandler calls with names split into namespace URI
 * and local name. Start binds the prefixes that an element's xmlns attributes declare and records
 * how many there were, and End pops exactly those through EndScope after EndElement. Abort (too
 * deep, a refused entity declaration, a handler's Stop) and an expat error in Feed both set
 * stopped_, which silences every later callback and makes Feed return false.
 */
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

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4)
#define SCRIVO_EXPAT_HAS_AMPLIFICATION_GUARD 1
#endif

}  // namespace

// A linear scan in document order: with the same local name in two namespaces, the earlier
// attribute wins, and an empty list gives nullopt.
std::optional<std::string_view> XmlAttributes::Get(std::string_view local) const {
  for (const Attribute& a : list_) {
    if (a.name.local == local) return a.value;
  }
  return std::nullopt;
}

// An empty ns matches only attributes in no namespace, which includes those with an unbound
// prefix, whose local name then still holds the whole "p:x".
std::optional<std::string_view> XmlAttributes::Get(std::string_view ns,
                                                   std::string_view local) const {
  for (const Attribute& a : list_) {
    if (a.name.local == local && a.name.ns == ns) return a.value;
  }
  return std::nullopt;
}

// Namespaces are resolved here rather than by expat, whose namespace mode
// rejects a document at the first prefix nobody declared.
void XmlParser::Declare(std::string_view prefix, std::string_view uri) {
  auto it = bindings_.find(prefix);
  if (it == bindings_.end()) it = bindings_.emplace(std::string(prefix), std::vector<std::string>{}).first;
  it->second.emplace_back(uri);
  declared_.emplace_back(prefix);
}

void XmlParser::EndScope() {
  if (scopeCounts_.empty()) return;
  // Pops as many bindings as the closing element declared, newest first; the handler hears each
  // prefix leave only while the parse is running.
  for (std::uint32_t n = scopeCounts_.back(); n > 0; --n) {
    if (!stopped_) handler_.EndNamespace(declared_.back());
    const auto it = bindings_.find(declared_.back());
    if (it != bindings_.end() && !it->second.empty()) it->second.pop_back();
    declared_.pop_back();
  }
  scopeCounts_.pop_back();
}

// With xmlns:epub bound to U, "epub:type" resolves to {U, "type"}, and with it unbound to {"",
// "epub:type"}; an unprefixed element takes the innermost default binding.
XmlName XmlParser::Resolve(std::string_view qualified, bool element) const {
  const std::size_t colon = qualified.find(':');
  if (colon == std::string_view::npos && !element) return {{}, qualified};  // no default for attributes
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon);
  const auto it = bindings_.find(prefix);
  // An empty URI on top of the stack counts as unbound, which is how xmlns="" switches the default
  // namespace off.
  const bool bound = it != bindings_.end() && !it->second.empty() && !it->second.back().empty();
  if (colon == std::string_view::npos) return {bound ? std::string_view(it->second.back()) : std::string_view(), qualified};
  // An undeclared prefix stays part of the name.
  if (!bound) return {{}, qualified};
  return {it->second.back(), qualified.substr(colon + 1)};
}

struct XmlParser::Callbacks {
  static XmlParser& Self(void* user) { return *static_cast<XmlParser*>(user); }

  // "xmlns" alone declares the default namespace (empty prefix), "xmlns:p" declares p, and a name
  // such as "xmlnsx" is an ordinary attribute.
  static bool IsDeclaration(std::string_view name, std::string_view& prefix) {
    if (!name.starts_with("xmlns")) return false;
    if (name.size() == 5) {
      prefix = {};
      return true;
    }
    if (name[5] != ':') return false;
    prefix = name.substr(6);
    return true;
  }

  // Two passes over expat's null-terminated name/value array bind every declaration first, so an
  // attribute written before its prefix's xmlns still resolves.
  static void Start(void* user, const XML_Char* name, const XML_Char** attributes) {
    XmlParser& self = Self(user);
    if (self.stopped_) return;
    if (++self.depth_ > self.options_.maxDepth) {
      self.Abort("elements nested too deep");
      return;
    }
    std::uint32_t declared = 0;
    bool onlyDeclarations = true;
    for (const XML_Char** p = attributes; p[0]; p += 2) {
      std::string_view prefix;
      if (IsDeclaration(p[0], prefix)) {
        self.Declare(prefix, p[1]);
        self.handler_.StartNamespace(prefix, p[1]);
        ++declared;
      } else {
        onlyDeclarations = false;
      }
    }
    // Pushed even when zero, so each End pops exactly one entry.
    self.scopeCounts_.push_back(declared);
    // Reused for every element; the XmlAttributes given to the handler views this vector, so it
    // holds only until the next start tag.
    self.attributes_.clear();
    if (!onlyDeclarations) {
      for (const XML_Char** p = attributes; p[0]; p += 2) {
        std::string_view prefix;
        if (declared != 0 && IsDeclaration(p[0], prefix)) continue;
        self.attributes_.push_back({self.Resolve(p[0], false), std::string_view(p[1])});
      }
    }
    self.handler_.StartElement(self.Resolve(name, true), XmlAttributes(self.attributes_));
  }
  static void End(void* user, const XML_Char* name) {
    XmlParser& self = Self(user);
    if (self.stopped_) return;
    if (self.depth_ > 0) --self.depth_;
    // EndElement comes before EndScope so the element's own declarations still apply to its end
    // name.
    self.handler_.EndElement(self.Resolve(name, true));
    self.EndScope();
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
  static void EntityDeclaration(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                const XML_Char*, const XML_Char*, const XML_Char*) {
    // Installed only when the amplification limits are missing or refused, so then any entity
    // declaration, internal or not, ends the parse.
    Self(user).Abort("entity declarations are not accepted");
  }
};

XmlParser::XmlParser(XmlHandler& handler, Options options) : handler_(handler), options_(options) {
  XML_Parser parser = XML_ParserCreate("UTF-8");
  // Stored even when creation failed, so Feed can report it; the xml binding is made either way.
  parser_ = parser;
  Declare("xml", kXmlNamespace);
  if (!parser) return;
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, Callbacks::Start, Callbacks::End);
  XML_SetCharacterDataHandler(parser, Callbacks::Text);
  XML_SetSkippedEntityHandler(parser, Callbacks::Skipped);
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
  // The first reason wins; a non-resumable stop makes the running XML_Parse return an error, which
  // Feed finds with stopped_ already set.
  if (stopped_) return;
  stopped_ = true;
  error_ = std::move(why);
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

void XmlParser::Stop() {
  // Marked as the handler's own stop only if nothing had stopped the parse before, so Stopped()
  // stays false after a depth or syntax error.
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
  // A do-while, so an empty last chunk still makes one final call. Only the closing slice is
  // final: 3 GiB with last true goes as three 1 GiB calls.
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
