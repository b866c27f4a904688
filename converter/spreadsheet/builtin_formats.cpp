/*
 * Maps a built-in number format id to its format code text. The ids are looked up in one fixed
 * table of 59 entries, indexed by id. The era, year-month and month-day codes appear under several
 * ids, so they are kept once as named constants and repeated in the table. BuiltInFormatCode reads
 * the table and, for the standard locale only, replaces the two Japanese-system forms.
 */
#include <array>

#include "converter/spreadsheet/number_format.h"
#include "converter/spreadsheet/workbook_locale.h"

namespace scrivo::spreadsheet {
namespace {

// The bracket sets locale 0x411. "g" parses to an era-name run and "e" to an era year; a run of
// one g gives the era's letter.
constexpr std::string_view kEraDate = "[$-411]ge.m.d";
// A run of three g gives the era's full name. The quoted characters become literal tokens between
// the numbers.
constexpr std::string_view kEraLongDate = "[$-411]ggge\"年\"m\"月\"d\"日\"";
// Year and month, shared by ids 34, 52 and 55.
constexpr std::string_view kYearMonth = "yyyy\"年\"m\"月\"";
// Month and day, shared by ids 35, 53 and 56.
constexpr std::string_view kMonthDay = "m\"月\"d\"日\"";

// Ids as Excel numbers them; the blanks have no built-in code.
constexpr std::array<std::string_view, 59> kBuiltIn = {
    "General",                               // 0
    "0",                                     // 1
    "0.00",                                  // 2
    "#,##0",                                 // 3
    "#,##0.00",                              // 4
    "\"$\"#,##0_);(\"$\"#,##0)",             // 5
    "\"$\"#,##0_);[Red](\"$\"#,##0)",        // 6
    "\"$\"#,##0.00_);(\"$\"#,##0.00)",       // 7
    "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)",  // 8
    "0%",                                    // 9
    "0.00%",                                 // 10
    "0.00E+00",                              // 11
    "# ?/?",                                 // 12
    "# ?\?/??",                              // 13 (\? keeps the compiler from reading a trigraph)
    "yyyy/mm/dd",                            // 14: the short date of a Japanese system
    "d-mmm-yy",                              // 15
    "d-mmm",                                 // 16
    "mmm-yy",                                // 17
    "h:mm AM/PM",                            // 18
    "h:mm:ss AM/PM",                         // 19
    "h:mm",                                  // 20
    "h:mm:ss",                               // 21
    "yyyy/mm/dd hh:mm",                      // 22: the date and time of a Japanese system
    {},
    {},
    {},
    {},                                                                      // 23-26
    kEraDate,                                                                // 27
    kEraLongDate,                                                            // 28
    kEraLongDate,                                                            // 29
    "m/d/yy",                                                                // 30
    "yyyy\"年\"m\"月\"d\"日\"",                                              // 31
    "h\"時\"mm\"分\"",                                                       // 32
    "h\"時\"mm\"分\"ss\"秒\"",                                               // 33
    kYearMonth,                                                              // 34
    kMonthDay,                                                               // 35
    kEraDate,                                                                // 36
    "#,##0_);(#,##0)",                                                       // 37
    "#,##0_);[Red](#,##0)",                                                  // 38
    "#,##0.00_);(#,##0.00)",                                                 // 39
    "#,##0.00_);[Red](#,##0.00)",                                            // 40
    "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",                         // 41
    "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",          // 42
    "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)",                 // 43
    "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)",  // 44
    "mm:ss",                                                                 // 45
    "[h]:mm:ss",                                                             // 46
    "mm:ss.0",                                                               // 47
    "##0.0E+0",                                                              // 48
    "@",                                                                     // 49
    kEraDate,                                                                // 50
    kEraLongDate,                                                            // 51
    kYearMonth,                                                              // 52
    kMonthDay,                                                               // 53
    kEraLongDate,                                                            // 54
    kYearMonth,                                                              // 55
    kMonthDay,                                                               // 56
    kEraDate,                                                                // 57
    kEraLongDate,                                                            // 58
};

}  // namespace

// Any id outside 0..58 gives an empty view. Ids 23 to 26 are empty entries in the table, so they
// give an empty view too. Callers therefore cannot tell an unknown id from a blank one.
std::string_view BuiltInFormatCode(int id, BuiltInLocale locale) {
  if (id < 0 || id >= static_cast<int>(kBuiltIn.size())) return {};
  // Only ids 14 and 22 depend on the locale; every other id returns the same code for both
  // locales.
  if (locale == BuiltInLocale::kStandard) {
    // The forms the file format's standard gives, as LibreOffice and Gnumeric show them.
    if (id == 14) return "m/d/yyyy";
    if (id == 22) return "m/d/yy h:mm";
  }
  // The cast is sound because the bounds check above has already rejected negative and too-large
  // ids.
  return kBuiltIn[static_cast<std::size_t>(id)];
}

}  // namespace scrivo::spreadsheet
