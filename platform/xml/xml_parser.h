// A thin streaming layer over expat: the document is fed in chunks of any
// size and the handler hears of elements and text as they pass, so a large
// document never becomes a tree in memory.
//
// Names arrive split into namespace URI and local name (the prefix is gone).
// A prefix no declaration binds is part of the name, as browsers and book
// readers take it: XHTML written with epub:type but without xmlns:epub gives
// an attribute named "epub:type" in no namespace, not a broken document.
// Safe by construction: no DTD or external entity is ever loaded, entity
// expansion is bounded (expat's amplification guard, or internal entity
// declarations refused where the expat version lacks it), and elements
// nested deeper than Options::maxDepth stop the parse with an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::xml {

struct XmlName {
  std::string_view ns;     // namespace URI, empty when none
  std::string_view local;  // local name
};

// The attributes of one start tag (namespace declarations left out), valid
// during the StartElement call.
class XmlAttributes {
 public:
  struct Attribute {
    XmlName name;
    std::string_view value;
  };
  explicit XmlAttributes(std::span<const Attribute> list) : list_(list) {}
  // The value of the first attribute with that local name (any namespace).
  std::optional<std::string_view> Get(std::string_view local) const;
  // The value of the attribute with that namespace URI and local name.
  std::optional<std::string_view> Get(std::string_view ns, std::string_view local) const;
  template <typename F>
  void ForEach(F&& visit) const {
    for (const Attribute& a : list_) visit(a.name, a.value);
  }

 private:
  std::span<const Attribute> list_;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void StartElement(const XmlName& name, const XmlAttributes& attributes) = 0;
  virtual void EndElement(const XmlName& name) = 0;
  // Character data, possibly in several pieces for one run of text.
  virtual void Characters(std::string_view text) = 0;
  // A reference to an entity the document uses but does not declare (only
  // with Options::undeclaredEntities, or in a document with an external DTD,
  // which is never read). Ignored unless the handler knows the name.
  virtual void SkippedEntity(std::string_view /*name*/) {}
  // A namespace declaration coming into scope (before the start of the
  // element that makes it) and leaving it (after that element's end); the
  // prefix is empty for the default namespace. For handlers that resolve
  // prefixes written in attribute values.
  virtual void StartNamespace(std::string_view /*prefix*/, std::string_view /*uri*/) {}
  virtual void EndNamespace(std::string_view /*prefix*/) {}
};

class XmlParser {
 public:
  struct Options {
    std::size_t maxDepth = 1024;
    // Entities a document uses without declaring them (XHTML's &nbsp; and
    // the like) reach SkippedEntity instead of failing the parse.
    bool undeclaredEntities = false;
  };

  explicit XmlParser(XmlHandler& handler) : XmlParser(handler, Options{}) {}
  XmlParser(XmlHandler& handler, Options options);
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // Parses the next piece; `last` marks the end of the document. False once
  // the document is malformed, too deep, or the handler called Stop().
  bool Feed(std::string_view chunk, bool last);
  // Ends the parse from inside a callback (Feed then returns false, and
  // Stopped() is true).
  void Stop();
  bool Stopped() const { return stoppedByHandler_; }
  // Why the parse failed ("" while it has not).
  std::string Error() const;
  std::size_t Depth() const { return depth_; }

 private:
  struct Callbacks;
  void Abort(std::string why);
  // Namespaces: the bindings in force, by prefix ("" for the default
  // namespace), innermost last; an empty URI unbinds.
  struct PrefixHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  void Declare(std::string_view prefix, std::string_view uri);
  void EndScope();
  XmlName Resolve(std::string_view qualified, bool element) const;

  std::unordered_map<std::string, std::vector<std::string>, PrefixHash, std::equal_to<>> bindings_;
  std::vector<std::string> declared_;       // prefixes in declaration order
  std::vector<std::uint32_t> scopeCounts_;  // per open element: how many it declared
  std::vector<XmlAttributes::Attribute> attributes_;

  XmlHandler& handler_;
  Options options_;
  void* parser_;  // XML_Parser
  std::size_t depth_ = 0;
  bool stopped_ = false;
  bool stoppedByHandler_ = false;
  std::string error_;
};

// Parses a whole document held in memory.
bool ParseXml(std::string_view document, XmlHandler& handler, XmlParser::Options options = {},
              std::string* error = nullptr);

}  // namespace platform::xml
