// A thin streaming layer over expat: the document is fed in chunks of any
// size and the handler hears of elements and text as they pass, so a large
// document never becomes a tree in memory.
//
// Names arrive split into namespace URI and local name (the prefix is gone).
// Safe by construction: no DTD or external entity is ever loaded, entity
// expansion is bounded (expat's amplification guard, or internal entity
// declarations refused where the expat version lacks it), and elements
// nested deeper than Options::maxDepth stop the parse with an error.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::xml {

struct XmlName {
  std::string_view ns;     // namespace URI, empty when none
  std::string_view local;  // local name
};

// The attributes of one start tag, valid during the StartElement call.
class XmlAttributes {
 public:
  explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}
  // The value of the first attribute with that local name (any namespace).
  std::optional<std::string_view> Get(std::string_view local) const;
  // The value of the attribute with that namespace URI and local name.
  std::optional<std::string_view> Get(std::string_view ns, std::string_view local) const;
  template <typename F>
  void ForEach(F&& visit) const {
    for (const char** p = pairs_; p && p[0]; p += 2) visit(Split(p[0]), std::string_view(p[1]));
  }
  static XmlName Split(std::string_view qualified);

 private:
  const char** pairs_;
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
