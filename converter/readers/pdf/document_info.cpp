/*
 * Reads a PDF's own description of itself into DocumentMetadata, first from the trailer's /Info
 * dictionary and then from the catalog's /Lang and its XMP packet. XmpHandler receives SAX-style
 * callbacks from the platform XML parser and records one (Field, value) pair for each property it
 * finishes. ApplyXmp lays those pairs over the fields already set, so a property the packet states
 * replaces the /Info value. A property the packet leaves out or leaves empty keeps the /Info
 * value.
 */
#include "converter/readers/pdf/document_info.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "converter/readers/pdf/document.h"
#include "converter/readers/pdf/text_strings.h"
#include "converter/readers/pdf/tokens.h"
#include "platform/xml/xml_parser.h"

namespace scrivo::pdf {
namespace {

// Namespace URIs that the XML parser reports in XmlName::ns, for RDF, Dublin Core, XMP basic, the
// PDF schema and the xml: prefix.
constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kDc = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kXmp = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kPdf = "http://ns.adobe.com/pdf/1.3/";
constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";
// An XMP packet larger than this is not read (they are a few kilobytes).
constexpr std::size_t kMaxPacketBytes = std::size_t{4} << 20;

// Returns an owned copy without the surrounding spaces, tabs and line breaks. Text that is all
// white space gives an empty string.
std::string Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

// An XMP date is ISO 8601 already; anything else is not taken for one.
std::string XmpDate(std::string_view s) {
  // Keeps the trimmed value only when its first four characters are digits, taken as the year. A
  // value shorter than four characters, or one that starts "D:" as /Info dates do, gives an empty
  // string, which SetIf then ignores.
  std::string t = Trim(s);
  if (t.size() < 4) return {};
  for (std::size_t i = 0; i < 4; ++i) {
    if (t[i] < '0' || t[i] > '9') return {};
  }
  return t;
}

// The properties read, by namespace and local name.
enum class Field { kNone, kTitle, kCreator, kDescription, kSubject, kLanguage, kCreateDate, kModifyDate,
                   kCreatorTool, kProducer, kKeywords };

// Any namespace or local name not listed here gives kNone, and such an element is not recorded.
Field FieldOf(std::string_view ns, std::string_view local) {
  if (ns == kDc) {
    if (local == "title") return Field::kTitle;
    if (local == "creator") return Field::kCreator;
    if (local == "description") return Field::kDescription;
    if (local == "subject") return Field::kSubject;
    if (local == "language") return Field::kLanguage;
  } else if (ns == kXmp) {
    if (local == "CreateDate") return Field::kCreateDate;
    if (local == "ModifyDate") return Field::kModifyDate;
    if (local == "CreatorTool") return Field::kCreatorTool;
  } else if (ns == kPdf) {
    if (local == "Producer") return Field::kProducer;
    if (local == "Keywords") return Field::kKeywords;
  }
  return Field::kNone;
}

// stack_ mirrors the open elements. A property opens when an element starts directly under
// rdf:Description, and fieldDepth_ is the stack size at that point. Its rdf:li items, or its own
// text when it has no items, are collected until the same element closes. At that point Finish
// turns them into one value.
class XmpHandler : public platform::xml::XmlHandler {
 public:
  std::vector<std::pair<Field, std::string>> values;

  void StartElement(const platform::xml::XmlName& name, const platform::xml::XmlAttributes& attributes) override {
    // This is computed before the push, so it asks whether the parent of the new element is
    // rdf:Description.
    const bool inDescription = !stack_.empty() && stack_.back().first == kRdf && stack_.back().second == "Description";
    stack_.emplace_back(std::string(name.ns), std::string(name.local));
    if (name.ns == kRdf && name.local == "Description") {
      // Simple properties may stand as attributes of the description.
      attributes.ForEach([this](const platform::xml::XmlName& attribute, std::string_view value) {
        if (const Field f = FieldOf(attribute.ns, attribute.local); f != Field::kNone) values.emplace_back(f, Trim(value));
      });
      return;
    }
    if (inDescription) {
      field_ = FieldOf(name.ns, name.local);
      // The stack size after the push, so the property's own end tag is the one seen while the
      // stack still has this size.
      fieldDepth_ = stack_.size();
      items_.clear();
      text_.clear();
      return;
    }
    if (field_ != Field::kNone && name.ns == kRdf && name.local == "li") {
      text_.clear();
      const std::optional<std::string_view> lang = attributes.Get(kXmlNs, "lang");
      // Records whether this item is the x-default entry of a language alternative. Finish prefers
      // that entry for title and description.
      itemDefault_ = lang && *lang == "x-default";
    }
  }

  void EndElement(const platform::xml::XmlName& name) override {
    if (field_ != Field::kNone) {
      // An li lies deeper than its property, so the stack is larger than fieldDepth_ here. Empty
      // items are dropped.
      if (name.ns == kRdf && name.local == "li" && stack_.size() > fieldDepth_) {
        std::string item = Trim(text_);
        if (!item.empty()) items_.emplace_back(std::move(item), itemDefault_);
        text_.clear();
      } else if (stack_.size() == fieldDepth_) {
        Finish();
      }
    }
    if (!stack_.empty()) stack_.pop_back();
  }

  void Characters(std::string_view text) override {
    // Text is gathered only while a property is open. Once the buffer has reached
    // kMaxTextStringBytes, further text is dropped.
    if (field_ != Field::kNone && text_.size() < kMaxTextStringBytes) text_.append(text);
  }

 private:
  void Finish() {
    std::string value;
    if (items_.empty()) {
      // A simple property such as xmp:CreateDate has no items, so its own text is the value.
      value = Trim(text_);
    } else if (field_ == Field::kTitle || field_ == Field::kDescription) {
      // A language alternative: the default one, else the first.
      value = items_.front().first;
      for (const auto& [item, isDefault] : items_) {
        if (isDefault) {
          value = item;
          break;
        }
      }
    } else {
      // Bags and sequences are joined in document order. Creator items ["A", "B"] give "A; B",
      // while keyword items ["x", "y"] give "x, y".
      const std::string_view separator = field_ == Field::kCreator ? "; " : ", ";
      for (const auto& [item, unused] : items_) {
        if (!value.empty()) value += separator;
        value += item;
      }
    }
    // An empty result records nothing. Resetting the state here lets the next property of the same
    // description start clean.
    if (!value.empty()) values.emplace_back(field_, std::move(value));
    field_ = Field::kNone;
    items_.clear();
    text_.clear();
  }

  std::vector<std::pair<std::string, std::string>> stack_;
  Field field_ = Field::kNone;
  std::size_t fieldDepth_ = 0;
  std::vector<std::pair<std::string, bool>> items_;  // text, x-default
  std::string text_;
  bool itemDefault_ = false;
};

// A string value of `key` in a dictionary, in place or behind a reference.
std::string TextOfKey(PdfDocument& doc, std::string_view dict, std::string_view key) {
  // A string stored in place is decoded directly. Otherwise an indirect reference is followed to a
  // string object. Any other value, or a missing key, gives an empty string.
  if (std::optional<std::string> bytes = StringOfKey(dict, key)) return TextStringToUtf8(*bytes);
  const Token v = ValueOfKey(dict, key);
  if (v.kind != kReference) return {};
  const PdfObject* obj = doc.LoadObject(v.value);
  if (!obj || obj->type != kString) return {};
  if (std::optional<std::string> bytes = ReadStringBytes(obj->body, 0)) return TextStringToUtf8(*bytes);
  return {};
}

// An empty value never clears a field, so a value read earlier survives.
void SetIf(std::string& field, std::string value) {
  if (!value.empty()) field = std::move(value);
}

}  // namespace

void ApplyXmp(std::string_view packet, DocumentMetadata& m) {
  if (packet.size() > kMaxPacketBytes) return;
  XmpHandler handler;
  platform::xml::XmlParser::Options options;
  // Bounds the nesting that the parser will follow in a packet.
  options.maxDepth = 64;
  // What was read before a parse error still counts: packets are often
  // padded or cut after their last property.
  platform::xml::ParseXml(packet, handler, options);
  // These are gathered over the whole packet before anything is applied, because the keywords and
  // the application depend on more than one property.
  std::string creatorTool, producer, keywords, subjects;
  for (auto& [field, value] : handler.values) {
    switch (field) {
      case Field::kTitle: SetIf(m.title, std::move(value)); break;
      case Field::kCreator: SetIf(m.author, std::move(value)); break;
      case Field::kDescription: SetIf(m.subject, std::move(value)); break;
      case Field::kSubject: subjects = std::move(value); break;
      case Field::kKeywords: keywords = std::move(value); break;
      case Field::kLanguage: SetIf(m.language, std::move(value)); break;
      case Field::kCreateDate: SetIf(m.created, XmpDate(value)); break;
      case Field::kModifyDate: SetIf(m.modified, XmpDate(value)); break;
      case Field::kCreatorTool: creatorTool = std::move(value); break;
      case Field::kProducer: producer = std::move(value); break;
      case Field::kNone: break;
    }
  }
  // pdf:Keywords is the Info dictionary's /Keywords; dc:subject its bag of words.
  SetIf(m.keywords, keywords.empty() ? std::move(subjects) : std::move(keywords));
  if (!creatorTool.empty()) {
    // The creator tool replaces any "creator" extra already taken from /Info /Creator, so the
    // extras hold one such entry.
    std::erase_if(m.extra, [](const auto& e) { return e.first == "creator"; });
    m.extra.emplace_back("creator", creatorTool);
  }
  // pdf:Producer always sets the application. The creator tool fills it only when neither /Info
  // nor the packet supplied one.
  if (!producer.empty()) {
    m.application = std::move(producer);
  } else if (!creatorTool.empty() && m.application.empty()) {
    m.application = creatorTool;
  }
}

DocumentMetadata ReadDocumentInfo(PdfDocument& doc) {
  DocumentMetadata m;
  // An /Info number of 0 or less is taken as absent, and every /Info field then stays empty.
  if (doc.trailer().info > 0) {
    const std::string_view info = doc.DictionaryText(doc.trailer().info);
    m.title = TextOfKey(doc, info, "/Title");
    m.author = TextOfKey(doc, info, "/Author");
    m.subject = TextOfKey(doc, info, "/Subject");
    m.keywords = TextOfKey(doc, info, "/Keywords");
    m.created = PdfDateToIso(TextOfKey(doc, info, "/CreationDate"));
    m.modified = PdfDateToIso(TextOfKey(doc, info, "/ModDate"));
    // The producer made the PDF; the creator the document it came from.
    const std::string creator = TextOfKey(doc, info, "/Creator");
    // /Producer fills the application. /Creator is used instead only when /Producer is empty, and
    // otherwise is kept as the "creator" extra.
    m.application = TextOfKey(doc, info, "/Producer");
    if (m.application.empty()) {
      m.application = creator;
    } else if (!creator.empty()) {
      m.extra.emplace_back("creator", creator);
    }
  }
  const std::string_view catalog = doc.DictionaryText(doc.trailer().root);
  // /Lang is read whether or not /Info exists. ApplyXmp may later replace it with dc:language.
  m.language = TextOfKey(doc, catalog, "/Lang");
  const Token metadata = ValueOfKey(catalog, "/Metadata");
  // Only an indirect reference is followed. LoadObject decodes the stream, so StreamData is the
  // XML text.
  if (metadata.kind == kReference) {
    const PdfObject* packet = doc.LoadObject(metadata.value);
    if (packet && packet->type == kStream) ApplyXmp(packet->StreamData(), m);
  }
  return m;
}

}  // namespace scrivo::pdf
