// Documents made by real software give their known text.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "converter/readers/pdf/pdf_reader.h"
#include "platform/unicode/utf8.h"

namespace scrivo::pdf {
namespace {

std::string ReadFixtureAsUtf8(const std::string& name, PdfTextOptions options = {}) {
  const std::optional<InputFile> file = InputFile::Open(std::string(TEST_FIXTURE_DIR) + "/" + name);
  EXPECT_TRUE(file) << name;
  if (!file) return {};
  const ReadResult result = PdfReader().Read(*file, {}, 0, options);
  EXPECT_EQ(result.status, ReadStatus::kRead) << name << ": " << result.error;
  return result.text;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(std::string(TEST_FIXTURE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The characters of a text that are not white space, counted.
std::map<char32_t, int> Characters(std::string_view text) {
  std::map<char32_t, int> counts;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = platform::unicode::NextCodePoint(text, i);
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != 0x3000) ++counts[c];
  }
  return counts;
}

// Of the characters of `expected`, the share found in `actual` (recall), and
// of those of `actual` the share found in `expected` (precision).
std::pair<double, double> RecallPrecision(std::string_view actual, std::string_view expected) {
  const auto a = Characters(actual), e = Characters(expected);
  int common = 0, totalA = 0, totalE = 0;
  for (const auto& [c, n] : a) {
    totalA += n;
    if (const auto it = e.find(c); it != e.end()) common += std::min(n, it->second);
  }
  for (const auto& [c, n] : e) totalE += n;
  return {totalE ? double(common) / totalE : 1.0, totalA ? double(common) / totalA : 1.0};
}

TEST(PdfFixtures, GiveThePeersTextFromEveryProducer) {
  // The peer's text (pdftotext, kept beside each file) or, where the peer
  // gives none, the text the file was made from.
  const char* const files[] = {
      "libreoffice-english", "libreoffice-japanese", "qpdf-object-streams", "ghostscript",
      "libreoffice-transparency", "libreoffice-multiscript", "libreoffice-table", "pdftex",
      "pdftex-twocolumn", "dvipdfmx", "luatexja", "ghostscript-rotated", "ghostscript-column-table", "cairo",
      "reportlab", "libreoffice-flowchart", "tikz-flowchart",
  };
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const std::string text = ReadFixtureAsUtf8(std::string(name) + ".pdf");
    const auto [recall, precision] = RecallPrecision(text, ReadFile(std::string(name) + ".pdftotext.txt"));
    EXPECT_GE(recall, 0.98) << text;
    EXPECT_GE(precision, 0.95) << text;
  }
  const std::string vertical = ReadFixtureAsUtf8("uplatex-vertical.pdf");
  const auto [recall, precision] = RecallPrecision(vertical, ReadFile("uplatex-vertical.expected.txt"));
  EXPECT_GE(recall, 0.98) << vertical;
  EXPECT_GE(precision, 0.95) << vertical;
}

TEST(PdfFixtures, ReadInReadingOrder) {
  struct Case {
    const char* file;
    std::vector<std::string_view> lines;  // each appears in the text, in this order
  };
  const Case cases[] = {
      // Column by column: the left column's last words before the right column's heading.
      {"pdftex-twocolumn.pdf",
       {"Two Column Paper\r\nTester\r\n", "1 Topic 1\r\nAt up been", "made which\r\nat make out.",
        "2 Topic 2\r\nPeople are like", "3 Topic 3", "4 Topic 4"}},
      // A table drawn column by column reads row by row.
      {"ghostscript-column-table.pdf",
       {"Item Q1 Q2 Q3\r\nApples 120 135 150\r\nPears 80 95 70\r\nPlums 45 60 75\r\nTotal 245 290 295"}},
      {"libreoffice-table.pdf", {"Item Q1 Q2 Q3\r\nApples 120 135 150\r\n", "Total 245 290 295"}},
      // Rotated text: one line per line.
      {"ghostscript-rotated.pdf", {"Line A first\r\nLine B second"}},
      // Vertical Japanese: top to bottom, right to left.
      {"uplatex-vertical.pdf",
       {"縦書きの文章です", "上から下へ", "右から左へ読みます", "\r\n二行目の段落はここにあります", "日本語の縦組み"}},
      // Superscripts stay on their line.
      {"dvipdfmx.pdf", {"数式 a2 + b2 = c2 も入ります"}},
      {"pdftex.pdf", {"The office staff filed the final flow chart; fluffy waffles affirm it."}},
      {"luatexja.pdf", {"\r\n1 漢字の試験\r\nLuaTeX-ja と原ノ味フォントで組んだ文書です。漢字、ひらがな、カタカナ。"}},
      {"libreoffice-transparency.pdf", {"\r\nText inside a half transparent box.\r\nPlain text below the box"}},
      // A flow chart's labels between the boxes they join, each box whole.
      {"libreoffice-flowchart.pdf",
       {"\r\nStart\r\nRead the input\r\nfile\r\nIs the file\r\nvalid?\r\nno\r\nReport the error\r\nyes\r\n"
        "Convert to text\r\nthen save\r\nWrite the book\r\nScan the\r\npages\r\nif no\r\ntext\r\n"
        "Recognize the\r\ntext"}},
      {"tikz-flowchart.pdf",
       {"\r\nStart\r\nRead the\r\ninput file\r\nIs the file\r\nvalid?\r\nno\r\nReport the error\r\nyes\r\n"
        "Convert to text\r\nthen save\r\nWrite the book\r\nScan the pages\r\nif no\r\ntext\r\nRecognize\r\n"
        "the text"}},
      // Math through the fonts' built-in encodings, the sized sum and product among them.
      {"pdftex-math.pdf",
       {"Order: \u03B1 \u2264 \u03B2 and \u03B3 \u2265 \u03B4.", "\u2211",
        "Star: a \u2217 b \u00B7 c, with \u03B5 > 0 and \u03C6 \u0338= \u03D5.",
        "Sets: A \\ B \u2286 A \u222A B, x \u2208 {1,2}.", "Backslash: \\ and \u27E8u,v\u27E9 \u2192 \u221E.",
        "\u2211n", "\u220F\u221A"}},
      // Accented WinAnsi text in the standard fonts; the table reads row by row.
      {"reportlab.pdf",
       {"\r\nCafé crème and crêpes\r\nThe naïve señor met Zoë at the façade of the Hôtel de Ville;",
        "in Å, “quoted” with an en dash – and the price: 12,50 €\r\nor £9.", "Times for the œuvre of Dvo",
        "naïveté, Œdipe, and “ÉTÉ” in capitals.\r\nVille Pays Hab.\r\nBesançon France 119 000\r\n"
        "Málaga España 578 000\r\nGöteborg Sverige 600 000\r\nAprès le tableau, une dernière ligne."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = ReadFixtureAsUtf8(c.file);
    std::size_t at = 0;
    for (std::string_view line : c.lines) {
      const std::size_t found = text.find(line, at);
      EXPECT_NE(found, std::string::npos) << "missing: " << line << "\nin: " << text;
      if (found != std::string::npos) at = found + line.size();
    }
  }
}

TEST(PdfFixtures, MultiScriptTextComesThroughWhole) {
  // LibreOffice's PDF of the multi-script text: every character, in order.
  const std::string source = ReadFile("../../../support/multiscript.txt");
  const std::string text = ReadFixtureAsUtf8("libreoffice-multiscript.pdf");
  std::string a, e;
  for (const auto& [from, to] : {std::pair{&text, &a}, std::pair{&source, &e}}) {
    for (std::size_t i = 0; i < from->size();) {
      const std::size_t start = i;
      const char32_t c = platform::unicode::NextCodePoint(*from, i);
      if (c != ' ' && c != '\r' && c != '\n') to->append(*from, start, i - start);
    }
  }
  EXPECT_EQ(a, e);
  EXPECT_EQ(ReadFixtureAsUtf8("cairo.pdf"), text);
}

TEST(PdfFixtures, ContentOrderOnRequest) {
  // In content order the table stays column by column, as drawn.
  const std::string text = ReadFixtureAsUtf8("ghostscript-column-table.pdf", {.contentOrder = true});
  EXPECT_NE(text.find("Item\r\nApples\r\nPears"), std::string::npos) << text;
}

TEST(PdfFixtures, RealFilesGiveTheirText) {
  struct Case {
    const char* file;
    std::vector<std::string_view> lines;  // each appears in the text, in this order
  };
  const Case cases[] = {
      {"libreoffice-english.pdf",
       {"\r\nThe quick brown fox jumps over the lazy dog.\r\n",
        "Second paragraph with numbers 12345 and punctuation: \"quoted\", (parenthesised) &\r\nmore."}},
      {"libreoffice-japanese.pdf", {"\r\n日本語のテキストです。\r\n", "日本語 mixed.\r\n", "東京都千代田区"}},
      {"qpdf-object-streams.pdf", {"\r\n日本語のテキストです。\r\n", "日本語 mixed.\r\n", "東京都千代田区"}},
      {"ghostscript.pdf",
       {"\r\nGhostscript wrote this page.\r\nSecond line: fi fl ligatures, quotes and dashes.\r\n"
        "Helvetica line after a gap.",
        "\r\nPage two text."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = ReadFixtureAsUtf8(c.file);
    std::size_t at = 0;
    for (std::string_view line : c.lines) {
      const std::size_t found = text.find(line, at);
      EXPECT_NE(found, std::string::npos) << "missing: " << line << "\nin: " << text;
      if (found != std::string::npos) at = found + line.size();
    }
  }
}

TEST(PdfFixtures, ObjectStreamCopyMatchesItsOriginal) {
  EXPECT_EQ(ReadFixtureAsUtf8("qpdf-object-streams.pdf"), ReadFixtureAsUtf8("libreoffice-japanese.pdf"));
}

}  // namespace
}  // namespace scrivo::pdf
