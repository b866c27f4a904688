/*
 * Tests FormatNumber, which renders a double through a spreadsheet number-format code. Its third
 * argument selects the 1904 date system, and an optional fourth fixes the decimals used for
 * General. Most cases are read at run time from a tab-separated file whose path comes from the
 * FORMAT_CASES macro. The others check built-in codes looked up by id and locale, detection of
 * Japanese codes and font faces, and how WorkbookLocale switches to the Japanese built-ins. A last
 * group checks that hostile or oversized codes still give bounded output.
 */
#include "converter/spreadsheet/number_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace scrivo::spreadsheet {
namespace {

// line is the file's 1-based line number, used only in failure messages; the other three fields
// are the three tab-separated columns.
struct Case {
  int line;
  std::string code;
  std::string value;
  std::string expected;
};

// If the file cannot be opened, getline fails at once and an empty list comes back, which
// TableOfCases then rejects with its size check.
std::vector<Case> LoadCases() {
  std::vector<Case> cases;
  std::ifstream in(FORMAT_CASES);
  std::string line;
  // number counts every line, skipped ones included, so reported line numbers match the file.
  for (int number = 1; std::getline(in, line); ++number) {
    // Comment lines have no tab (codes such as "# ?/?" start with '#' too).
    if (line.empty() || (line.starts_with("#") && line.find('\t') == std::string::npos)) continue;
    const std::size_t a = line.find('\t');
    // a is the first tab and b the second; without a first tab, b stays npos. Any tabs after b
    // belong to the expected column.
    const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) {
      ADD_FAILURE() << "format_cases.tsv:" << number << " needs three columns";
      continue;
    }
    cases.push_back({number, line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return cases;
}

TEST(NumberFormat, TableOfCases) {
  const std::vector<Case> cases = LoadCases();
  // Requiring more than 100 cases catches a missing or truncated file, which would otherwise pass
  // with no checks.
  ASSERT_GT(cases.size(), 100u);
  for (const Case& c : cases) {
    // strtod gives 0 for a value column it cannot parse.
    const double value = std::strtod(c.value.c_str(), nullptr);
    EXPECT_EQ(FormatNumber(c.code, value, false), c.expected)
        << "format_cases.tsv:" << c.line << ": " << c.code << " with " << c.value;
  }
}

// The 1904 system moves the days of dates; durations and times of day stay.
TEST(NumberFormat, DateSystemOf1904) {
  // 37000 is 2005/04/20 here but 4/19/2001 in the 1900 system (see BuiltInCodes), while pure times
  // and elapsed [h] or [mm] values come out the same either way.
  struct {
    const char* code;
    double value;
    const char* expected;
  } const cases[] = {
      {"yyyy/mm/dd", 37000, "2005/04/20"},
      {"yyyy/mm/dd h:mm", 37000.5, "2005/04/20 12:00"},
      {"h:mm", 0.5, "12:00"},
      {"[h]:mm:ss", 1.5, "36:00:00"},
      {"[mm]:ss", 0.5, "720:00"},
      {"[h]:mm:ss", -1.5, "-36:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.code, c.value, true), c.expected) << c.code;
}

TEST(NumberFormat, GeneralDecimalsForCallersThatFixThem) {
  struct {
    double value;
    int decimals;
    const char* expected;
  } const cases[] = {
      {3.14159, 2, "3.14"},   {2.5, 2, "2.5"},
      {10, 2, "10"},          {0, 2, "0"},
      {3.14159, 4, "3.1416"}, {3.14159, 0, "3"},
      {-0.001, 2, "0"},       {1e20, 2, "100000000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber("General", c.value, false, c.decimals), c.expected) << c.value;
    EXPECT_EQ(FormatNumber("", c.value, false, c.decimals), c.expected) << c.value;
  }
  EXPECT_EQ(FormatNumber("@", 3.14159, false, 2), "3.14");
}

TEST(NumberFormat, BuiltInCodes) {
  struct {
    int id;
    double value;
    const char* expected;
  } const cases[] = {
      {0, 0.955336489, "0.955336489"},
      {1, 2.5, "3"},
      {2, 2.346, "2.35"},
      {3, 1234.5, "1,235"},
      {4, 1234.5, "1,234.50"},
      {9, 0.126, "13%"},
      {10, 0.125, "12.50%"},
      {11, 123456, "1.23E+05"},
      {12, 0.5, "1/2"},
      {14, 37000, "4/19/2001"},
      {18, 37000.65, "3:36 PM"},
      {20, 0.25, "6:00"},
      {22, 37000.5, "4/19/01 12:00"},
      {31, 37000, "2001年4月19日"},
      {32, 0.5, "12時00分"},
      {37, -1234, "(1,234)"},
      {45, 0.5, "00:00"},
      {46, 1.5, "36:00:00"},
      {48, 123456, "123.5E+3"},
      {49, 1.5, "1.5"},
      {55, 37000, "2001年4月"},
      {56, 37000, "4月19日"},
      {57, 37000, "H13.4.19"},
      {58, 37000, "平成13年4月19日"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(BuiltInFormatCode(c.id, BuiltInLocale::kStandard), c.value, false), c.expected) << c.id;
  }
  // Ids without a built-in code give an empty string in both locales.
  for (const int id : {-1, 23, 26, 59, 164, 1000}) {
    EXPECT_TRUE(BuiltInFormatCode(id, BuiltInLocale::kStandard).empty()) << id;
    EXPECT_TRUE(BuiltInFormatCode(id, BuiltInLocale::kJapanese).empty()) << id;
  }
  // The short date and the date with time of a Japanese system; the rest
  // are the same on both.
  EXPECT_EQ(FormatNumber(BuiltInFormatCode(14, BuiltInLocale::kJapanese), 37000, false), "2001/04/19");
  EXPECT_EQ(FormatNumber(BuiltInFormatCode(22, BuiltInLocale::kJapanese), 37000.5, false), "2001/04/19 12:00");
  // Of ids 0 to 58, only 14 and 22 differ between the two locales.
  for (int id = 0; id < 59; ++id) {
    if (id == 14 || id == 22) continue;
    EXPECT_EQ(BuiltInFormatCode(id, BuiltInLocale::kStandard), BuiltInFormatCode(id, BuiltInLocale::kJapanese)) << id;
  }
}

TEST(NumberFormat, SignsOfAJapaneseWorkbook) {
  struct {
    const char* code;
    bool japanese;
  } const codes[] = {
      {"[$-411]ge.m.d", true},        {"ggge\"年\"m\"月\"d\"日\"", true}, {"[$\u00A5-411]#,##0", true},
      {"[$-30411]yyyy/m/d", true},    {"[$-ja-JP]yyyy/m/d", true},       {"[$-409]mmmm d, yyyy", false},
      {"\"General\" 0", false},        {"General", false},                {"yyyy\"年\"m\"月\"", false},
      {"[$-F800]dddd, mmmm dd, yyyy", false},
  };
  for (const auto& c : codes) EXPECT_EQ(IsJapaneseFormatCode(c.code), c.japanese) << c.code;
  struct {
    const char* face;
    bool japanese;
  } const faces[] = {
      {"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", true},  // ＭＳ Ｐゴシック
      {"\u6E38\u660E\u671D", true},                                  // 游明朝
      {"MS PGothic", true},  {"Meiryo UI", true}, {"Yu Gothic", true}, {"Arial", false},
      {"Calibri", false},    {"\u5B8B\u4F53", false},                                  // 宋体
      {"\u65B0\u7D30\u660E\u9AD4", false},                                          // 新細明體
  };
  for (const auto& f : faces) EXPECT_EQ(IsJapaneseFontFace(f.face), f.japanese) << f.face;
  // A new WorkbookLocale starts as kStandard. NoteCountry and NoteDefaultFont return true only
  // when they switch the locale: a charset argument of 128 switches it even for the face "Arial",
  // and a later NoteCountry(81) returns false because the locale is already Japanese.
  WorkbookLocale locale;
  EXPECT_FALSE(locale.NoteCountry(1));
  EXPECT_FALSE(locale.NoteDefaultFont("Arial", 0));
  EXPECT_EQ(locale.Locale(), BuiltInLocale::kStandard);
  EXPECT_TRUE(locale.NoteDefaultFont("Arial", 128));
  EXPECT_FALSE(locale.NoteCountry(81));  // already Japanese: nothing changes
  EXPECT_EQ(locale.Locale(), BuiltInLocale::kJapanese);
}

TEST(NumberFormat, HostileCodesStayBounded) {
  // Many sections, long runs, unterminated quotes and brackets, huge values.
  const std::string manySections(100000, ';');
  EXPECT_EQ(FormatNumber(manySections, 5, false), "");
  const std::string longDigits(20000, '0');
  EXPECT_EQ(FormatNumber(longDigits, 5, false).size(), 20000u);
  EXPECT_EQ(FormatNumber("0." + std::string(5000, '#'), 0.5, false), "0.5");
  EXPECT_EQ(FormatNumber("\"open", 5, false), "open");
  EXPECT_EQ(FormatNumber("0[Red", 5, false), "5");
  EXPECT_EQ(FormatNumber("# " + std::string(40, '?') + "/" + std::string(40, '?'), 0.5, false),
            "1/2");
  EXPECT_EQ(FormatNumber("# ?/?", 1e300, false).substr(0, 2), "1E");
  // Big improper fractions keep their numerators within 64 bits.
  EXPECT_EQ(FormatNumber("?/?????????", 8999999999999999.0, false), "8999999999999999/1");
  EXPECT_EQ(FormatNumber("?/?????????", 123456789.125, false), "987654313/8");
  // A fixed denominator is kept unreduced: 1.5 with /4 shows "1 2/4", while 0.5 with /1 rounds to
  // 1 and shows no fraction.
  EXPECT_EQ(FormatNumber("# ?/1\" kg\"", 0.5, false), "1 kg");
  EXPECT_EQ(FormatNumber("# ?/4\" kg\"", 1.5, false), "1 2/4 kg");
  EXPECT_EQ(
      FormatNumber("0.0" + std::string(50, '0') + "E+" + std::string(1000, '0'), 1e-300, false)
          .size(),
      std::size_t{2 + 51 + 2 + 1000});
  EXPECT_FALSE(
      FormatNumber(std::string(10000, 'y') + std::string(10000, 'm'), 37000, false).empty());
  // A condition whose number overflows a double still formats the value as "5". A lone backslash
  // gives nothing, and a lone underscore gives one space.
  EXPECT_EQ(FormatNumber("[>1e999]0;0", 5, false), "5");
  EXPECT_EQ(FormatNumber("\\", 5, false), "");
  EXPECT_EQ(FormatNumber("_", 5, false), " ");
}

}  // namespace
}  // namespace scrivo::spreadsheet
