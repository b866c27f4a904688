#include "platform/xml/xml_parser.h"

#include <gtest/gtest.h>

namespace {

using platform::xml::ParseXml;
using platform::xml::XmlAttributes;
using platform::xml::XmlHandler;
using platform::xml::XmlName;
using platform::xml::XmlParser;

// Records the events as a compact trace: <ns|local attr=value> text </local>.
class Trace : public XmlHandler {
 public:
  void StartElement(const XmlName& name, const XmlAttributes& attributes) override {
    out += "<" + std::string(name.ns) + "|" + std::string(name.local);
    attributes.ForEach([this](const XmlName& n, std::string_view v) {
      out += " " + std::string(n.local) + "=" + std::string(v);
    });
    out += ">";
  }
  void EndElement(const XmlName& name) override { out += "</" + std::string(name.local) + ">"; }
  void Characters(std::string_view text) override { out += text; }
  std::string out;
};

TEST(XmlParser, ReportsNamespacedElementsAttributesAndText) {
  const std::string doc =
      "<?xml version='1.0' encoding='UTF-8'?>"
      "<w:document xmlns:w='urn:w' xmlns:r='urn:r'><w:p w:val='1' r:id='rId1' plain='x'>"
      "a &amp; b &#x65E5;<![CDATA[<raw>]]></w:p><bare/></w:document>";
  Trace whole;
  ASSERT_TRUE(ParseXml(doc, whole));
  EXPECT_EQ(whole.out,
            "<urn:w|document><urn:w|p val=1 id=rId1 plain=x>a & b "
            "\xE6\x97\xA5<raw></p><|bare></bare></document>");

  // Fed a byte at a time, the events are the same.
  Trace pieces;
  XmlParser parser(pieces);
  for (std::size_t i = 0; i < doc.size(); ++i) ASSERT_TRUE(parser.Feed(doc.substr(i, 1), false));
  ASSERT_TRUE(parser.Feed({}, true));
  EXPECT_EQ(pieces.out, whole.out);
}

// Declarations come into scope before the element that makes them and leave
// after its end, so prefixes in attribute values can be resolved.
TEST(XmlParser, NamespaceDeclarationsInScope) {
  class Scopes : public Trace {
   public:
    void StartNamespace(std::string_view prefix, std::string_view uri) override {
      out += "[+" + std::string(prefix) + "=" + std::string(uri) + "]";
    }
    void EndNamespace(std::string_view prefix) override { out += "[-" + std::string(prefix) + "]"; }
  } scopes;
  ASSERT_TRUE(ParseXml("<a xmlns='urn:d' xmlns:p='urn:p'><p:b xmlns:q='urn:q'/></a>", scopes));
  EXPECT_EQ(scopes.out, "[+=urn:d][+p=urn:p]<urn:d|a>[+q=urn:q]<urn:p|b></b>[-q]</a>[-p][-]");
}

TEST(XmlParser, AttributesByNamespace) {
  struct Probe : XmlHandler {
    void StartElement(const XmlName&, const XmlAttributes& a) override {
      id = a.Get("urn:r", "id").value_or("");
      missing = !a.Get("urn:w", "id");
    }
    void EndElement(const XmlName&) override {}
    void Characters(std::string_view) override {}
    std::string id;
    bool missing = false;
  } probe;
  ASSERT_TRUE(ParseXml("<a xmlns:r='urn:r' r:id='7'/>", probe));
  EXPECT_EQ(probe.id, "7");
  EXPECT_TRUE(probe.missing);
}

// Namespaces as the document scopes them; a prefix nobody declared is part
// of the name (pandoc's XHTML uses epub:type without declaring epub), not an
// error that ends the document.
TEST(XmlParser, NamespacesScopedAndUndeclaredPrefixesKeptInTheName) {
  struct Case {
    const char* what;
    const char* doc;
    const char* trace;
  };
  const Case cases[] = {
      {"undeclared attribute prefix",
       "<html xmlns='urn:h'><p>a<a epub:type='noteref' href='#n'>1</a> b</p><p>rest</p></html>",
       "<urn:h|html><urn:h|p>a<urn:h|a epub:type=noteref href=#n>1</a> b</p><urn:h|p>rest</p></html>"},
      {"undeclared element prefix", "<a><epub:switch x='1'>t</epub:switch></a>",
       "<|a><|epub:switch x=1>t</epub:switch></a>"},
      {"default namespace for elements only, undone by xmlns=''",
       "<a xmlns='urn:d' k='v'><b xmlns=''><c/></b><d/></a>",
       "<urn:d|a k=v><|b><|c></c></b><urn:d|d></d></a>"},
      {"a redeclared prefix holds inside its element only",
       "<p:a xmlns:p='urn:1'><p:b xmlns:p='urn:2' p:x='y'/><p:c/></p:a>",
       "<urn:1|a><urn:2|b x=y></b><urn:1|c></c></a>"},
      {"the xml prefix is always bound", "<a xml:lang='ja'/>", "<|a lang=ja></a>"},
  };
  for (const Case& c : cases) {
    Trace trace;
    std::string error;
    EXPECT_TRUE(ParseXml(c.doc, trace, {}, &error)) << c.what << ": " << error;
    EXPECT_EQ(trace.out, c.trace) << c.what;
  }
  struct Lang : XmlHandler {
    void StartElement(const XmlName&, const XmlAttributes& a) override {
      lang = a.Get("http://www.w3.org/XML/1998/namespace", "lang").value_or("");
      type = a.Get("epub:type").value_or("");
    }
    void EndElement(const XmlName&) override {}
    void Characters(std::string_view) override {}
    std::string lang, type;
  } lang;
  ASSERT_TRUE(ParseXml("<a xml:lang='en' epub:type='footnote'/>", lang));
  EXPECT_EQ(lang.lang, "en");
  EXPECT_EQ(lang.type, "footnote");
}

TEST(XmlParser, HostileDocumentsFailBounded) {
  std::string deep;
  for (int i = 0; i < 1000000; ++i) deep += "<a>";
  std::string laughs = "<?xml version='1.0'?><!DOCTYPE l [<!ENTITY l0 'hahahahahahahahahaha'>";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " '";
    for (int j = 0; j < 10; ++j) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "'>";
  }
  laughs += "]><l>&l9;</l>";
  struct Case {
    const char* name;
    std::string doc;
  } cases[] = {
      {"nested a million deep", deep},
      {"billion laughs", laughs},
      {"malformed", "<a><b></a>"},
      {"cut short", "<a><b>text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    std::string error;
    EXPECT_FALSE(ParseXml(c.doc, trace, {}, &error));
    EXPECT_FALSE(error.empty());
    // The expansion guard steps in after a few megabytes.
    EXPECT_LT(trace.out.size(), 16u << 20);
  }
}

TEST(XmlParser, ExternalEntitiesAreNeverLoaded) {
  Trace trace;
  ParseXml("<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>[&e;]</a>", trace);
  EXPECT_EQ(trace.out, "<|a>[]</a>");
}

TEST(XmlParser, HandlerCanStop) {
  struct Stopper : XmlHandler {
    void StartElement(const XmlName&, const XmlAttributes&) override {
      if (++seen == 2) parser->Stop();
    }
    void EndElement(const XmlName&) override {}
    void Characters(std::string_view) override {}
    XmlParser* parser = nullptr;
    int seen = 0;
  } stopper;
  XmlParser parser(stopper);
  stopper.parser = &parser;
  EXPECT_FALSE(parser.Feed("<a><b/><c/><d/></a>", true));
  EXPECT_TRUE(parser.Stopped());
  EXPECT_EQ(stopper.seen, 2);
}

}  // namespace
