// Text of crafted documents: reading order, duplicate shows, form XObjects and
// the fonts that carry no ToUnicode map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "converter/readers/pdf/cid_unicode.h"
#include "converter/readers/pdf/embedded_fonts.h"
#include "converter/readers/pdf/page_layout.h"
#include "converter/readers/pdf/pdf_reader.h"
#include "converter/readers/pdf/text_limits.h"
#include "tests/readers/pdf/pdf_builder.h"

namespace scrivo::pdf {
namespace {

using pdftest::PdfBuilder;

std::string Read(const std::string& file, PdfTextOptions options = {}) {
  const ReadResult result = PdfReader().Read(InputFile::FromBytes("test.pdf", {file.begin(), file.end()}), {}, 0, options);
  return result.Failed() ? "<failed>" : result.text;
}

// A page with Helvetica-like widths (500 for every code) under /F1.
std::string PageWithFont(std::string_view content, std::string_view fontExtra = "") {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
  b.Stream(4, "", content);
  std::string widths = "[";
  for (int i = 32; i < 256; ++i) widths += " 500";
  b.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 "
              "/LastChar 255 /Widths " + widths + "] " + std::string(fontExtra) + " >>");
  return b.Finish();
}

TEST(PdfText, DuplicateShowsOnlyWhereThePenStayed) {
  // One glyph per show: doubled letters are letters, not a fake bold.
  // At 6 points every glyph is 3 units wide, closer than the 4 units the test allows.
  std::string glyphs = "BT /F1 6 Tf 72 700 Td ";
  for (char c : std::string_view("little office will")) glyphs += std::string("(") + c + ") Tj ";
  glyphs += "ET";
  // A fake bold drawn one glyph at a time, each glyph again a little to the
  // right: "little office will" at 6 points (offset 0.3), "Bold text" at 10 (offset 0.5).
  const auto fakeBold = [](std::string_view text, float size, float offset) {
    std::string content = "BT /F1 " + std::to_string(size) + " Tf ";
    float x = 72;
    for (const char c : text) {
      for (const float at : {x, x + offset}) content += "1 0 0 1 " + std::to_string(at) + " 700 Tm (" + c + ") Tj ";
      x += 0.5f * size;
    }
    return content + "ET";
  };
  for (const bool contentOrder : {false, true}) {
    SCOPED_TRACE(contentOrder);
    EXPECT_EQ(Read(PageWithFont(fakeBold("little office will", 6, 0.3f)), {.contentOrder = contentOrder}),
              "\r\nlittle office will");
    EXPECT_EQ(Read(PageWithFont(fakeBold("Bold text", 10, 0.5f)), {.contentOrder = contentOrder}), "\r\nBold text");
  }
  for (const bool contentOrder : {false, true}) {
    SCOPED_TRACE(contentOrder);
    EXPECT_EQ(Read(PageWithFont(glyphs), {.contentOrder = contentOrder}), "\r\nlittle office will");
    // The same word drawn again half a point to the right is a fake bold: once.
    EXPECT_EQ(Read(PageWithFont("BT /F1 10 Tf 1 0 0 1 72 700 Tm (Bold) Tj 1 0 0 1 72.5 700 Tm (Bold) Tj ET"),
                   {.contentOrder = contentOrder}),
              "\r\nBold");
  }
}

TEST(PdfText, LeadingBlankLineStays) {
  // Even text at the very bottom of the page starts on a new line.
  EXPECT_EQ(Read(PageWithFont("BT /F1 10 Tf 72 2 Td (Low) Tj ET")), "\r\nLow");
}

TEST(PdfText, FormXObjectsRunWithTheirResourcesAndMatrix) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Fm1 5 0 R /Loop 7 0 R >> >> /Contents 4 0 R >>");
  b.Stream(4, "", "BT /F1 10 Tf 72 700 Td (page) Tj ET q /Fm1 Do Q /Loop Do /Missing Do");
  // The form's text sits 100 units lower through its matrix; its font is its own.
  b.Stream(5, "/Type /XObject /Subtype /Form /BBox [0 0 600 800] /Matrix [1 0 0 1 0 -100] "
              "/Resources << /Font << /F1 6 0 R >> >> /Group << /S /Transparency >>",
           "BT /F1 10 Tf 72 700 Td (\x93" "form\x94) Tj ET");
  b.Object(6, "<< /Type /Font /Subtype /Type1 /Encoding /WinAnsiEncoding >>");
  // A form that draws itself ends.
  b.Stream(7, "/Type /XObject /Subtype /Form /Resources << /XObject << /Loop 7 0 R >> >>",
           "BT 72 400 Td (loop) Tj ET /Loop Do");
  const std::string file = b.Finish();
  EXPECT_EQ(Read(file), "\r\npage\r\n\u201Cform\u201D\r\nloop");
  EXPECT_EQ(Read(file, {.contentOrder = true}), "\r\npage\r\n\u201Cform\u201D\r\nloop");
}

TEST(PdfText, FormsThatMultiplyStopAtTheirBudget) {
  // Twelve forms deep, each drawing the next four times: 16 million runs
  // unbounded. The page's own text before and after them stays, and so does
  // the next page.
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /X 10 0 R >> >> /Contents 4 0 R >>");
  b.Stream(4, "", "BT 72 750 Td (start) Tj ET /X Do BT 72 100 Td (end) Tj ET");
  b.Object(5, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
  b.Stream(6, "", "BT 72 700 Td (next page) Tj ET");
  constexpr int kDepth = 12;
  for (int i = 0; i < kDepth; ++i) {
    const std::string next = std::to_string(11 + i);
    const bool leaf = i == kDepth - 1;
    b.Stream(10 + i, leaf ? "/Subtype /Form /Resources << /Font << /F1 9 0 R >> >>"
                          : "/Subtype /Form /Resources << /XObject << /X " + next + " 0 R >> >>",
             leaf ? "BT /F1 10 Tf 72 412 Td 12 TL (leaf) ' ET" : "/X Do /X Do /X Do /X Do");
  }
  b.Object(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 97 /LastChar 108 "
              "/Widths [500 500 500 500 500 500 500 500 500 500 500 500] >>");
  const std::string file = b.Finish();
  // In content order every run writes its line.
  const std::string raw = Read(file, {.contentOrder = true});
  const auto leaves = static_cast<std::size_t>(std::count(raw.begin(), raw.end(), 'f'));
  EXPECT_GT(leaves, 1000u);
  EXPECT_LE(leaves, text_limits::kMaxFormRunsPerPage);
  EXPECT_TRUE(raw.starts_with("\r\nstart\r\nleaf")) << raw.substr(0, 100);
  EXPECT_TRUE(raw.ends_with("leaf\r\nend\r\nnext page"));
  // The copies fall on one another and read once (once per part when the
  // page's glyphs are laid out in parts).
  const std::string laidOut = Read(file);
  EXPECT_TRUE(laidOut.starts_with("\r\nstart\r\nleaf\r\n")) << laidOut.substr(0, 100);
  EXPECT_TRUE(laidOut.ends_with("\r\nleaf\r\nend\r\nnext page")) << laidOut.substr(0, 100);
  EXPECT_LT(laidOut.size(), 100u);
}

TEST(PdfText, LayoutOfCraftedPages) {
  struct Case {
    const char* name;
    std::string content, expected;
  };
  const Case cases[] = {
      // Shown bottom line first, read top to bottom.
      {"lines top to bottom", "BT /F1 10 Tf 72 600 Td (second) Tj ET BT /F1 10 Tf 72 700 Td (first) Tj ET",
       "\r\nfirst\r\nsecond"},
      // Turned a quarter: "Line A first" above "Line B second" along their own baseline
      // (the line below lies to the right).
      {"rotated text", "BT /F1 10 Tf 0 1 -1 0 300 200 Tm (Line A first) Tj 0 1 -1 0 320 200 Tm (Line B second) Tj ET",
       "\r\nLine A first\r\nLine B second"},
      {"rotated by cm", "q 0 1 -1 0 300 200 cm BT /F1 10 Tf 0 0 Td (Line A first) Tj 0 -20 Td (Line B second) Tj ET Q",
       "\r\nLine A first\r\nLine B second"},
      {"two text objects on one line",
       "BT /F1 10 Tf 1 0 0 1 72 700 Tm (left) Tj ET BT /F1 10 Tf 1 0 0 1 250 700 Tm (right) Tj ET", "\r\nleft right"},
      // Word gaps from TJ numbers and from positions.
      {"TJ gaps", "BT /F1 10 Tf 72 700 Td [(Hel) -100 (lo) -300 (world)] TJ ET", "\r\nHello world"},
      {"Tc and Tw spacing", "BT /F1 10 Tf 3 Tw 72 700 Td (a b) Tj ET BT /F1 10 Tf 72 680 Td 4 Tc (spaced) Tj ET",
       "\r\na b\r\nspaced"},
      {"Tz scaling", "BT /F1 10 Tf 50 Tz 72 700 Td (ab) Tj 72 0 Td (cd) Tj ET", "\r\nab cd"},
      // A superscript belongs to its line.
      {"superscript", "BT /F1 10 Tf 72 700 Td (x) Tj /F1 7 Tf 5 3.5 Td (2) Tj /F1 10 Tf 6 -3.5 Td (+ 1) Tj ET",
       "\r\nx2 + 1"},
      // Text at other angles reads along its own baseline, its lines in order.
      {"45 degrees", "q 0.7071 0.7071 -0.7071 0.7071 150 400 cm BT /F1 14 Tf 0 0 Td (Diagonal text) Tj ET Q",
       "\r\nDiagonal text"},
      {"45 degrees, two lines",
       "q 0.7071 0.7071 -0.7071 0.7071 150 400 cm BT /F1 10 Tf 0 0 Td (First line) Tj 0 -12 Td (Second line) Tj ET Q",
       "\r\nFirst line\r\nSecond line"},
      {"30 degrees, one glyph per show",
       "BT /F1 10 Tf 0.866 0.5 -0.5 0.866 100 100 Tm (Ti) Tj (lt) Tj (ed) Tj ET", "\r\nTilted"},
      // A skewed scan's words stay with the straight text.
      {"2 degrees reads as straight",
       "BT /F1 10 Tf 72 700 Td (straight) Tj ET BT /F1 10 Tf 0.9994 0.0349 -0.0349 0.9994 72 680 Tm (skewed) Tj ET",
       "\r\nstraight\r\nskewed"},
      // The main font's run leaves room for the characters of a fallback font,
      // drawn after it: the line reads in the order of positions.
      {"a fallback font fills holes",
       "BT /F1 10 Tf 72 700 Td [(Alpha ) -1200 (beta ) -1200 (gamma.)] TJ 1 0 0 1 104 700 Tm [(1) -3200 (2)] TJ ET",
       "\r\nAlpha 1 beta 2 gamma."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(PageWithFont(c.content)), c.expected);
  }
}

TEST(PdfText, ColumnsOfTextReadColumnByColumnAndTablesRowByRow) {
  // Two columns of running text, their lines side by side.
  std::string columns = "BT /F1 10 Tf ";
  for (int line = 0; line < 5; ++line) {
    const int y = 700 - 12 * line;
    columns += "1 0 0 1 72 " + std::to_string(y) + " Tm (left column line " + std::to_string(line) + " with words) Tj ";
    columns += "1 0 0 1 320 " + std::to_string(y) + " Tm (right column line " + std::to_string(line) + " with text) Tj ";
  }
  columns += "ET";
  const std::string text = Read(PageWithFont(columns));
  EXPECT_NE(text.find("left column line 4 with words\r\nright column line 0"), std::string::npos) << text;

  // Short cells in columns are a table: row by row, however drawn.
  std::string table = "BT /F1 10 Tf ";
  const char* cells[3][4] = {{"Item", "A", "B", "C"}, {"Q1", "1", "2", "3"}, {"Q2", "4", "5", "6"}};
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 4; ++row) {
      table += "1 0 0 1 " + std::to_string(72 + 100 * col) + " " + std::to_string(700 - 14 * row) + " Tm (" +
               cells[col][row] + ") Tj ";
    }
  }
  table += "ET";
  EXPECT_EQ(Read(PageWithFont(table)), "\r\nItem Q1 Q2\r\nA 1 4\r\nB 2 5\r\nC 3 6");
  // Content order keeps the drawing order.
  EXPECT_EQ(Read(PageWithFont(table), {.contentOrder = true}).substr(0, 12), "\r\nItem\r\nA\r\nB");
}

TEST(PdfText, FlowChartLabelsReadBetweenTheirBoxes) {
  // Texts placed by position, as drawing programs write a flow chart's boxes
  // and the labels on its arrows.
  const auto page = [](std::initializer_list<std::tuple<int, int, const char*>> texts) {
    std::string content = "BT /F1 10 Tf ";
    for (const auto& [x, y, text] : texts) {
      content += "1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " Tm (" + text + ") Tj ";
    }
    return PageWithFont(content + "ET");
  };
  struct Case {
    const char* name;
    std::string file, expected;
  };
  const Case cases[] = {
      // A decision's two lines with "no" beside them on the way to a box on
      // the right; "yes" and "then save" below, between the boxes they join.
      {"a decision and its branches",
       page({{100, 600, "Is the file"}, {200, 592, "no"}, {110, 588, "valid?"}, {260, 600, "Report the error"},
             {130, 560, "yes"}, {100, 530, "Convert to text"}, {130, 500, "then save"}, {80, 460, "Scan the"},
             {80, 448, "pages"}, {170, 460, "if no"}, {170, 448, "text"}, {260, 460, "Recognize the"},
             {260, 448, "text"}}),
       "\r\nIs the file\r\nvalid?\r\nno\r\nReport the error\r\nyes\r\nConvert to text\r\nthen save\r\n"
       "Scan the\r\npages\r\nif no\r\ntext\r\nRecognize the\r\ntext"},
      // Nodes centred on their axes, as TeX draws them: the box beside the
      // decision sits between its two lines, and a taller chart.
      {"centred nodes",
       page({{228, 600, "Is the file"}, {332, 601, "no"}, {380, 595, "Report the error"}, {236, 588, "valid?"},
             {252, 552, "yes"}, {215, 519, "Convert to text"}, {252, 488, "then save"}, {215, 456, "Write the book"},
             {261, 390, "if no"}, {262, 378, "text"}, {327, 377, "Recognize"}, {160, 371, "Scan the pages"},
             {332, 365, "the text"}}),
       "\r\nIs the file\r\nvalid?\r\nno\r\nReport the error\r\nyes\r\nConvert to text\r\nthen save\r\n"
       "Write the book\r\nScan the pages\r\nif no\r\ntext\r\nRecognize\r\nthe text"},
      // A row of boxes of two wrapped lines, a label between them.
      {"a row of boxes",
       page({{80, 460, "Scan the"}, {80, 448, "pages"}, {170, 460, "if no"}, {170, 448, "text"},
             {260, 460, "Recognize the"}, {260, 448, "text"}}),
       "\r\nScan the\r\npages\r\nif no\r\ntext\r\nRecognize the\r\ntext"},
      // Two rows that do not wrap, or stand apart, are a table's rows.
      {"a heading row and a row",
       page({{80, 460, "Name of city"}, {80, 448, "north district"}, {200, 460, "Population"}, {200, 448, "1200"}}),
       "\r\nName of city Population\r\nnorth district 1200"},
      {"rows apart",
       page({{80, 460, "Scan the"}, {80, 436, "pages"}, {170, 460, "if no"}, {170, 436, "text"}}),
       "\r\nScan the if no\r\npages text"},
      // Boxes of one line each and a label between: a row, left to right.
      {"one-line boxes", page({{100, 600, "Valid?"}, {160, 600, "no"}, {220, 600, "Report"}}), "\r\nValid? no Report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.file), c.expected);
  }
}

TEST(PdfText, Type3WidthsFollowTheFontMatrix) {
  // Glyph space a hundredth of text space: a width of 50 is half an em, so
  // "cd" starts right where "ab" ends.
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /T3 5 0 R >> >> /Contents 4 0 R >>");
  b.Stream(4, "", "BT /T3 10 Tf 1 0 0 1 72 700 Tm (ab) Tj 1 0 0 1 82.5 700 Tm (cd) Tj ET");
  b.Object(5, "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 100 100] "
              "/CharProcs << >> /FirstChar 97 /LastChar 100 /Widths [50 50 50 50] >>");
  EXPECT_EQ(Read(b.Finish()), "\r\nabcd");
}

TEST(PdfText, HugePagesStayBounded) {
  // More glyphs than are laid out at once: laid out in parts, nothing lost.
  std::string many = "BT /F1 1 Tf 0 700 Td ";
  for (int i = 0; i < 5; ++i) many += "(" + std::string(60000, 'a') + ") Tj ";
  const std::string text = Read(PageWithFont(many + "ET"));
  EXPECT_EQ(std::count(text.begin(), text.end(), 'a'), 300000);
  // Thousands of short rows sharing a gutter, and one line of thousands of
  // cells: the layout stays near linear (a quadratic pass would not end).
  std::string rows = "BT /F1 1 Tf ";
  for (int i = 0; i < 20000; ++i) {
    rows += "1 0 0 1 72 " + std::to_string(20000 - i) + " Tm (x) Tj 1 0 0 1 400 " + std::to_string(20000 - i) + " Tm (y) Tj ";
  }
  std::string cells = "BT /F1 1 Tf ";
  for (int i = 0; i < 20000; ++i) cells += "1 0 0 1 " + std::to_string(3 * i) + " 700 Tm (c) Tj 1 0 0 1 " + std::to_string(3 * i) + " 700 Tm (c) Tj ";
  const std::string rowText = Read(PageWithFont(rows + "ET"));
  EXPECT_EQ(std::count(rowText.begin(), rowText.end(), '\n'), 20000);
  const std::string cellText = Read(PageWithFont(cells + "ET"));
  EXPECT_EQ(std::count(cellText.begin(), cellText.end(), 'c'), 20000);  // each drawn twice, kept once
  // Matrices that overflow to infinity and beyond keep their text.
  const std::string huge = "1" + std::string(30, '0');
  const std::string overflow = Read(PageWithFont("q " + huge + " 0 0 " + huge + " 0 0 cm " + huge + " 0 0 " + huge +
                                                 " 0 0 cm BT /F1 10 Tf " + huge + " " + huge + " Td (a) Tj -" + huge +
                                                 " -" + huge + " Td (b) Tj ET Q"));
  EXPECT_NE(overflow.find('a'), std::string::npos);
  EXPECT_NE(overflow.find('b'), std::string::npos);
}

// An embedded CMap: `dict` adds to its dictionary, `defs` to its program
// before the code space; its codes are CIDs.
std::string EmbeddedCMap(std::string_view dict, std::string_view defs) {
  return "/Type /CMap /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> " + std::string(dict) +
         "\nstream\n/CIDInit /ProcSet findresource begin 12 dict begin begincmap " + std::string(defs) +
         " 1 begincodespacerange <0000> <FFFF> endcodespacerange 1 begincidrange <0000> <FFFF> 0 endcidrange "
         "endcmap CMapName currentdict /CMap defineresource pop end end";
}

TEST(PdfText, VerticalWritingReadsTopToBottomRightToLeft) {
  const std::string cmap =
      "1 begincodespacerange <0000> <FFFF> endcodespacerange 4 beginbfchar <0B01> <7E26> <0B02> <66F8> "
      "<0B03> <304D> <0B04> <6587> endbfchar";
  struct Case {
    const char* name;
    std::string encoding;                 // the font's /Encoding value
    std::string cmap, usedCMap;           // objects 7 and 8: "dict\nstream\ndata"
    const char* expected;
  };
  const char* vertical = "\r\n縦書\r\nき文";
  const Case cases[] = {
      {"Identity-V", "/Identity-V", "", "", vertical},
      {"embedded /WMode", "7 0 R", EmbeddedCMap("/CMapName /Custom /WMode 1", "/CMapName /Custom def"), "", vertical},
      {"embedded WMode def", "7 0 R", EmbeddedCMap("/CMapName /Custom", "/CMapName /Custom def /WMode 1 def"), "", vertical},
      {"embedded -V name", "7 0 R", EmbeddedCMap("", "/CMapName /Custom-V def"), "", vertical},
      {"based on Identity-V", "7 0 R", EmbeddedCMap("/UseCMap /Identity-V", "/CMapName /Custom def"), "", vertical},
      {"usecmap Identity-V", "7 0 R", EmbeddedCMap("", "/Identity-V usecmap /CMapName /Custom def"), "", vertical},
      {"based on a vertical stream", "7 0 R", EmbeddedCMap("/UseCMap 8 0 R", "/CMapName /Custom def"),
       EmbeddedCMap("/WMode 1", "/CMapName /Base def"), vertical},
      {"a chain that loops", "7 0 R", EmbeddedCMap("/UseCMap 8 0 R", ""), EmbeddedCMap("/UseCMap 7 0 R", ""),
       "\r\nき文縦書"},
      {"embedded horizontal", "7 0 R", EmbeddedCMap("/CMapName /Custom", "/CMapName /Custom def /WMode 0 def"), "",
       "\r\nき文縦書"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /V 5 0 R >> >> /Contents 4 0 R >>");
    // Right column 縦書, left column き文; the left one is drawn first.
    b.Stream(4, "", "BT /V 10 Tf 1 0 0 1 480 700 Tm <0B030B04> Tj 1 0 0 1 500 700 Tm <0B010B02> Tj ET");
    b.Object(5, "<< /Type /Font /Subtype /Type0 /Encoding " + c.encoding + " /ToUnicode 6 0 R /DescendantFonts [9 0 R] >>");
    b.Stream(6, "", cmap);
    for (const auto& [n, text] : {std::pair{7, c.cmap}, std::pair{8, c.usedCMap}}) {
      if (text.empty()) continue;
      const std::size_t split = text.find("\nstream\n");
      b.Stream(n, text.substr(0, split), text.substr(split + 8));
    }
    b.Object(9, "<< /Type /Font /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                "/Supplement 0 >> >>");
    EXPECT_EQ(Read(b.Finish()), c.expected);
  }
}

// A TrueType font holding only a format 4 cmap: space -> glyph 3, "A".."C" -> 36..38.
std::string TinyTrueType() {
  std::string f;
  const auto u16 = [&f](unsigned v) { f += static_cast<char>(v >> 8); f += static_cast<char>(v & 0xFF); };
  const auto u32 = [&](unsigned v) { u16(v >> 16); u16(v & 0xFFFF); };
  u32(0x00010000); u16(1); u16(16); u16(0); u16(0);   // one table
  u32(0x636D6170); u32(0); u32(28); u32(0);            // 'cmap' at 28
  u16(0); u16(1); u16(3); u16(1); u32(12);             // Windows Unicode subtable at +12
  u16(4); u16(0); u16(0); u16(6); u16(0); u16(0); u16(0);  // format 4, three segments
  u16(0x20); u16(0x43); u16(0xFFFF);                   // ends
  u16(0);
  u16(0x20); u16(0x41); u16(0xFFFF);                   // starts
  u16(3 - 0x20); u16(36 - 0x41); u16(1);               // deltas
  u16(0); u16(0); u16(0);                              // range offsets
  return f;
}

TEST(PdfText, FontsWithoutMapsDecodeThroughTheirPrograms) {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /T 5 0 R /S 9 0 R /M 10 0 R >> >> /Contents 4 0 R >>");
  b.Stream(4, "", "BT /T 10 Tf 72 700 Td <0024000300250026> Tj ET BT /S 10 Tf 72 680 Td (\xD6p) Tj ET "
                  "BT /M 10 Tf 72 660 Td (p) Tj ET");
  // Identity-H TrueType without ToUnicode: the embedded cmap, the space glyph a blank.
  b.Object(5, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [6 0 R] >>");
  b.Object(6, "<< /Type /Font /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
              "/Supplement 0 >> /FontDescriptor 7 0 R /CIDToGIDMap /Identity >>");
  b.Object(7, "<< /Type /FontDescriptor /FontName /Tiny /FontFile2 8 0 R >>");
  b.FlateStream(8, "", TinyTrueType());
  // The Symbol font reads its own encoding; a Type 1 program's encoding counts.
  b.Object(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>");
  b.Object(10, "<< /Type /Font /Subtype /Type1 /BaseFont /CMSY10 /FontDescriptor 11 0 R >>");
  b.Object(11, "<< /Type /FontDescriptor /FontName /CMSY10 /FontFile 12 0 R >>");
  b.Stream(12, "/Length1 80 /Length2 0 /Length3 0",
           "%!PS-AdobeFont-1.0: CMSY10\n/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
           "dup 112 /radical put\nreadonly def\ncurrentfile eexec\n\x01\x02");
  EXPECT_EQ(Read(b.Finish()), "\r\nA BC\r\n\u221A\u03C0\r\n\u221A");
}

TEST(PdfText, CodesAPartialMapLacksComeFromTheFontsOwnNames) {
  // A TeX math font (as pdfTeX and dvipdfmx embed them): its Type 1 program
  // names its glyphs, TeX's names among them (epsilon1, prime,
  // angbracketleft); its ToUnicode map, where there is one, lists a few codes.
  const std::string program =
      "%!PS-AdobeFont-1.0: CMSY10\n/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
      "dup 3 /asteriskmath put\ndup 15 /epsilon1 put\ndup 48 /prime put\ndup 97 /a put\ndup 98 /b put\n"
      "dup 104 /angbracketleft put\ndup 110 /backslash put\nreadonly def\ncurrentfile eexec\n\x01\x02";
  const std::string partialMap =
      "1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <61> <0061> <62> <0062> endbfchar";
  for (const bool withMap : {true, false}) {
    SCOPED_TRACE(withMap);
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /M 5 0 R >> >> /Contents 4 0 R >>");
    b.Stream(4, "", "BT /M 10 Tf 72 700 Td (a\\003b\\017\\156\\060\\150) Tj ET");
    b.Object(5, std::string("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+CMSY10 /FontDescriptor 6 0 R") +
                    (withMap ? " /ToUnicode 8 0 R" : "") + " >>");
    b.Object(6, "<< /Type /FontDescriptor /FontName /ABCDEF+CMSY10 /FontFile 7 0 R >>");
    b.Stream(7, "/Length1 80 /Length2 0 /Length3 0", program);
    b.FlateStream(8, "", partialMap);
    EXPECT_EQ(Read(b.Finish()), "\r\na\u2217b\u03F5\\\u2032\u27E8");
  }
}

TEST(PdfText, MathFontsReadTheirProgramsBuiltInEncoding) {
  // pdfTeX's Computer Modern math fonts: no /Encoding (or differences over
  // none) and no ToUnicode map; the codes mean what the Type 1 program's own
  // encoding names, the math extension font's sized forms among them.
  struct Case {
    std::string_view name, encoding, program, shown, expected;
  };
  const Case cases[] = {
      {"math italic", "", "dup 11 /alpha put\ndup 34 /epsilon put\ndup 39 /phi1 put\n", "(\\013\\042\\047)",
       "\u03B1\u03B5\u03D5"},
      {"math symbols", "",
       "dup 3 /asteriskmath put\ndup 20\t/lessequal\tput\ndup 54 /negationslash put\ndup 110 /backslash put\n"
       "dup 104 /angbracketleft put\ndup 105 /angbracketright put\n",
       "(\\003\\024\\156\\150\\151\\066=)", "\u2217\u2264\\\u27E8\u27E9\u0338="},
      // Not the Standard letters of their codes (P, X, R, p).
      {"math extension", "",
       "dup 80 /summationtext put\ndup 88 /summationdisplay put\ndup 82 /integraltext put\n"
       "dup 89 /productdisplay put\ndup 112 /radicalbig put\ndup 16 /parenleftBig put\n",
       "(PXRYp\\020)", "\u2211\u2211\u222B\u220F\u221A("},
      {"differences over none", "/Encoding << /Differences [65 /B] >>", "dup 65 /alpha put\ndup 20 /lessequal put\n",
       "(A\\024)", "B\u2264"},
      // A named encoding, or a base under the differences, is the font's; the program's is not.
      {"a named encoding", "/Encoding /WinAnsiEncoding", "dup 110 /backslash put\ndup 147 /alpha put\n",
       "(n\\223)", "n\u201C"},
      {"the standard encoding named", "/Encoding /StandardEncoding", "dup 110 /backslash put\n", "(n)", "n"},
      {"differences over a base", "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences [65 /B] >>",
       "dup 110 /backslash put\ndup 147 /alpha put\n", "(An\\223)", "Bn\u201C"},
      // Hostile programs: codes past 255, a name cut off, no encoding at all.
      {"damaged program", "", "dup 300 /alpha put\ndup 20 /lessequal put\ndup 21 /", "(\\024)", "\u2264"},
      {"standard encoding", "", "", "(ab)", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const std::string program = "%!PS-AdobeFont-1.0: CMTEST10\n/Encoding " +
                                std::string(c.program.empty() ? "StandardEncoding def\n" : "256 array\n") +
                                "0 1 255 {1 index exch /.notdef put} for\n" + std::string(c.program) +
                                "readonly def\ncurrentfile eexec\n\x01\x02";
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /M 5 0 R >> >> /Contents 4 0 R >>");
    b.Stream(4, "", "BT /M 10 Tf 72 700 Td " + std::string(c.shown) + " Tj ET");
    b.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+CMTEST10 " + std::string(c.encoding) +
                    " /FontDescriptor 6 0 R >>");
    b.Object(6, "<< /Type /FontDescriptor /FontName /ABCDEF+CMTEST10 /Flags 4 /FontFile 7 0 R >>");
    b.Stream(7, "/Length1 " + std::to_string(program.size() - 2) + " /Length2 2 /Length3 0", program);
    EXPECT_EQ(Read(b.Finish()), "\r\n" + std::string(c.expected));
  }
}

TEST(PdfText, ZapfDingbatsReadsItsOwnEncoding) {
  struct Case {
    std::string_view name, font, shown, expected;
  };
  const Case cases[] = {
      // ReportLab draws a character it has no glyph for as this square.
      {"no encoding", "/BaseFont /ZapfDingbats", "(n o 4)", "\u25A0 \u274F \u2714"},
      {"a subset", "/BaseFont /ABCDEF+ZapfDingbats", "(n)", "\u25A0"},
      {"the URW clone's name", "/BaseFont /Dingbats", "(\xAC)", "\u2460"},
      {"differences by glyph name", "/BaseFont /ZapfDingbats /Encoding << /Differences [65 /a71 /a20] >>", "(ABn)",
       "\u25CF\u2714\u25A0"},
      // Other fonts keep the Standard encoding, and the names mean nothing there.
      {"another font", "/BaseFont /Helvetica", "(n)", "n"},
      {"a WinAnsi dingbats font", "/BaseFont /ZapfDingbats /Encoding /WinAnsiEncoding", "(n)", "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /Z 5 0 R >> >> /Contents 4 0 R >>");
    b.Stream(4, "", "BT /Z 10 Tf 72 700 Td " + std::string(c.shown) + " Tj ET");
    b.Object(5, "<< /Type /Font /Subtype /Type1 " + std::string(c.font) + " >>");
    EXPECT_EQ(Read(b.Finish()), "\r\n" + std::string(c.expected));
  }
}

TEST(PdfText, CollectionTablesComeFromTheSystem) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pdf-cid-tables-test";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "Adobe-Korea1") << "0000\n0020\nd55c\n";
  SetCidToUnicodeDirectory(dir.string());
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /K 5 0 R >> >> /Contents 4 0 R >>");
  b.Stream(4, "", "BT /K 10 Tf 72 700 Td <00020001000200FF> Tj ET");
  b.Object(5, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [6 0 R] >>");
  b.Object(6, "<< /Type /Font /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) /Supplement 2 >> >>");
  // CID 255 is beyond the table: no text for it, never a Japanese guess.
  EXPECT_EQ(Read(b.Finish()), "\r\n\uD55C \uD55C");
  SetCidToUnicodeDirectory("/usr/share/poppler/cidToUnicode");
  std::filesystem::remove_all(dir);
}

TEST(PdfText, PopplerDataDecodesAdobeJapan1) {
  if (CidToUnicodeTable("Japan1").empty()) GTEST_SKIP() << "poppler-data is not installed";
  // CID 1125 is 亜 and 7887 the vertical form of 、 (read as 、).
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /J 5 0 R >> >> /Contents 4 0 R >>");
  b.Stream(4, "", "BT /J 10 Tf 72 700 Td <04651ECF> Tj ET");
  b.Object(5, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [6 0 R] >>");
  b.Object(6, "<< /Type /Font /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> >>");
  EXPECT_EQ(Read(b.Finish()), "\r\n\u4E9C\u3001");
}

TEST(PdfText, EmbeddedFontProgramsSurviveDamage) {
  const std::string good = TinyTrueType();
  EXPECT_EQ(TrueTypeGlyphUnicode({reinterpret_cast<const std::uint8_t*>(good.data()), good.size()})[36], U'A');
  // Every cut of the font and a huge segment count: no read outside the bytes.
  for (std::size_t n = 0; n < good.size(); ++n) {
    TrueTypeGlyphUnicode({reinterpret_cast<const std::uint8_t*>(good.data()), n});
  }
  std::string huge = good;
  huge[28 + 12 + 6] = '\xFF';
  huge[28 + 12 + 7] = '\xFE';
  TrueTypeGlyphUnicode({reinterpret_cast<const std::uint8_t*>(huge.data()), huge.size()});
  const auto names = Type1BuiltInEncoding("/Encoding 256 array dup 300 /x put dup 65 /A put dup 66 /");
  EXPECT_EQ(names[65], "A");
  EXPECT_EQ(names[66], "");
}

}  // namespace
}  // namespace scrivo::pdf
