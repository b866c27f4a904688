/*
 * Finds a page's title, its author, description, keywords and generator meta fields and the
 * language of <html>, and turns such a field into plain text. ScanHtmlHead goes from one '<' to
 * the next. It skips comments and anything that does not open a tag, and ReadTag gives each tag's
 * name and its lang, name and content attributes. The first non-empty value of each field is kept.
 * Title, script and style text is passed over to its end tag, so markup inside a script is never
 * taken for tags. The scan ends at <body>, at an unclosed tag, comment or element, or after the
 * first MiB. HeadFieldText works on its own, on a field already in UTF-8.
 */
#include "converter/core/html_metadata.h"

#include <algorithm>

#include "platform/unicode/html_entities.h"
#include "platform/unicode/utf8.h"

namespace scrivo {
namespace {

// A head longer than this is not looked through (style sheets and scripts
// inline can be long; a title past them is rare).
constexpr std::size_t kMaxHead = std::size_t{1} << 20;

// Only ASCII letters change, so the bytes of a multi-byte UTF-8 character pass through as they
// are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
// ':' counts as part of a name so that "xml:lang" reads as one attribute name; the same test
// decides whether a '<' opens a tag at all.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
         c == '_';
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Where "</name" starts at or after `from`, any case; npos when nowhere.
std::size_t FindClosing(std::string_view page, std::size_t from, std::string_view name) {
  // Each "</" is tried in turn and only the name's length is compared after it; substr clips at
  // the page's end, so a name cut short there compares unequal by size.
  for (std::size_t at = page.find("</", from); at != std::string_view::npos; at = page.find("</", at + 2)) {
    if (EqualsIgnoringCase(page.substr(at + 2, name.size()), name)) return at;
  }
  return std::string_view::npos;
}

// The views point into the page and live only as long as it does; end stays npos when the tag
// never reaches its '>'.
struct Tag {
  std::string name;  // lower case
  std::string_view lang, metaName, content;
  std::size_t end = std::string_view::npos;  // just past '>'
};

// The tag starting at page[at] == '<' followed by a letter.
Tag ReadTag(std::string_view page, std::size_t at) {
  Tag tag;
  std::size_t i = at + 1;
  while (i < page.size() && IsNameChar(page[i])) tag.name += Lower(page[i++]);
  // A '>' inside a quoted value does not end the tag, because a quoted value is jumped over whole.
  while (i < page.size() && page[i] != '>') {
    if (IsSpace(page[i]) || page[i] == '/') {
      ++i;
      continue;
    }
    const std::size_t nameStart = i;
    while (i < page.size() && !IsSpace(page[i]) && page[i] != '=' && page[i] != '>' && page[i] != '/') ++i;
    const std::string_view attribute = page.substr(nameStart, i - nameStart);
    // With blanks, '/' and '>' handled above, an empty name means the scan stopped on a stray '=';
    // it is stepped over.
    if (attribute.empty()) {
      ++i;
      continue;
    }
    while (i < page.size() && IsSpace(page[i])) ++i;
    std::string_view value;
    // An attribute with no '=' keeps an empty value.
    if (i < page.size() && page[i] == '=') {
      ++i;
      while (i < page.size() && IsSpace(page[i])) ++i;
      if (i < page.size() && (page[i] == '"' || page[i] == '\'')) {
        const std::size_t close = page.find(page[i], i + 1);
        // An unclosed quote leaves end at npos, which ends the whole head scan.
        if (close == std::string_view::npos) return tag;  // runs off the end
        value = page.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        // An unquoted value runs to a blank or '>', so content=a/b keeps its '/'.
        const std::size_t start = i;
        while (i < page.size() && !IsSpace(page[i]) && page[i] != '>') ++i;
        value = page.substr(start, i - start);
      }
    }
    // lang always overwrites, while xml:lang fills only an empty lang: <html xml:lang="en"
    // lang="ja"> and <html lang="ja" xml:lang="en"> both give "ja".
    if (EqualsIgnoringCase(attribute, "lang") || (EqualsIgnoringCase(attribute, "xml:lang") && tag.lang.empty())) {
      tag.lang = value;
    } else if (EqualsIgnoringCase(attribute, "name")) {
      tag.metaName = value;
    } else if (EqualsIgnoringCase(attribute, "content")) {
      tag.content = value;
    }
  }
  if (i < page.size()) tag.end = i + 1;
  return tag;
}

// The first non-empty value wins; an empty one leaves the field open to a later tag.
void SetOnce(std::string& field, std::string_view value) {
  if (field.empty()) field = value;
}

// A decimal or hexadecimal character reference's character, or 0.
char32_t NumericReference(std::string_view digits) {
  int base = 10;
  if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  // At most eight digits keeps the sum within char32_t in either base: 99999999 and 0xFFFFFFFF
  // both fit.
  if (digits.empty() || digits.size() > 8) return 0;
  char32_t value = 0;
  for (const char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return 0;
    value = value * static_cast<char32_t>(base) + static_cast<char32_t>(d);
  }
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return value;
}

}  // namespace

HtmlHead ScanHtmlHead(std::string_view page) {
  HtmlHead head;
  // Only the first kMaxHead bytes are looked at, so a field past them is not found.
  page = page.substr(0, std::min(page.size(), kMaxHead));
  std::size_t at = 0;
  while ((at = page.find('<', at)) != std::string_view::npos) {
    // A comment is skipped whole, so tags inside it are not read; one that is never closed ends
    // the scan.
    if (page.substr(at, 4) == "<!--") {
      const std::size_t close = page.find("-->", at + 4);
      if (close == std::string_view::npos) break;
      at = close + 3;
      continue;
    }
    // End tags, "<!DOCTYPE", "<?", a lone '<' and "<-" are stepped over one byte at a time.
    if (at + 1 >= page.size() || !IsNameChar(page[at + 1]) || page[at + 1] == '-') {
      ++at;
      continue;
    }
    const Tag tag = ReadTag(page, at);
    if (tag.end == std::string_view::npos) break;
    at = tag.end;
    // Fields in tags after <body> are never taken.
    if (tag.name == "body") break;
    if (tag.name == "html") {
      SetOnce(head.language, tag.lang);
    } else if (tag.name == "meta") {
      if (EqualsIgnoringCase(tag.metaName, "author")) SetOnce(head.author, tag.content);
      if (EqualsIgnoringCase(tag.metaName, "description")) SetOnce(head.description, tag.content);
      if (EqualsIgnoringCase(tag.metaName, "keywords")) SetOnce(head.keywords, tag.content);
      if (EqualsIgnoringCase(tag.metaName, "generator")) SetOnce(head.generator, tag.content);
    } else if (tag.name == "title" || tag.name == "script" || tag.name == "style") {
      // Their text runs to their end tag, markup or not.
      const std::size_t close = FindClosing(page, at, tag.name);
      if (close == std::string_view::npos) break;
      // The title is kept as raw bytes, entities and line breaks included; HeadFieldText cleans it
      // later.
      if (tag.name == "title") SetOnce(head.title, page.substr(at, close - at));
      // This points at the end tag's name, so the next search for '<' passes over that tag.
      at = close + 2;
    }
  }
  return head;
}

// A blank is written only when text follows it, so none leads and none trails: "  a \n b  "
// becomes "a b".
std::string HeadFieldText(std::string_view utf8) {
  std::string out;
  bool blank = false;
  const auto put = [&](std::string_view text) {
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += text;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    if (IsSpace(c)) {
      blank = true;
      ++i;
      continue;
    }
    if (c == '&') {
      const std::size_t semi = utf8.find(';', i + 1);
      // The ';' must come within 40 bytes of the '&'. Otherwise, as with an unknown name or a bad
      // number, the '&' is copied as it stands and the scan goes on after it.
      if (semi != std::string_view::npos && semi - i <= 40) {
        const std::string_view name = utf8.substr(i + 1, semi - i - 1);
        if (!name.empty() && name.front() == '#') {
          if (const char32_t cp = NumericReference(name.substr(1))) {
            std::string one;
            platform::unicode::AppendUtf8(one, cp);
            put(one);
            i = semi + 1;
            continue;
          }
        } else if (const std::string_view text = platform::unicode::HtmlEntityText(name); !text.empty()) {
          // A no-break space is a blank here.
          if (text == "\u00A0") {
            // "a&nbsp;b" becomes "a b", and a leading or trailing no-break space is dropped like
            // any blank.
            blank = true;
          } else {
            put(text);
          }
          i = semi + 1;
          continue;
        }
      }
    }
    // Bytes are copied one at a time; UTF-8 sequences survive because no byte of them is a blank
    // or '&'.
    put(utf8.substr(i, 1));
    ++i;
  }
  return out;
}

}  // namespace scrivo
