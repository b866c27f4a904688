/*
 * Checks tagshed::DecodeEntity against an expected key set built here: the four named entities
 * with their codes, numeric keys for 34, 38, 39, 60 and 62, and a named and a numeric key for each
 * code 160..255. In kAnsi every key must give its code as a byte. In kAscii codes from 160 up must
 * give the byte from kAsciiExceptions or, failing that, from kCodePage437. The keys derived from
 * tagshed::EntityRows must then be the same set. The second test lists malformed or unlisted keys
 * that must give std::nullopt in both modes.
 */
#include "htmlfilter/entity_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using tagshed::DecodeEntity;
using tagshed::OutputMode;

// The HTML 4 Latin-1 names for 160..255, in code order.
constexpr const char* kLatin1Names =
    "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg plusmn "
    "sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 iquest Agrave "
    "Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc Iuml "
    "ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN "
    "szlig agrave aacute acirc atilde auml aring aelig ccedil egrave eacute ecirc euml igrave "
    "iacute icirc iuml eth ntilde ograve oacute ocirc otilde ouml divide oslash ugrave uacute "
    "ucirc uuml "
    "yacute thorn yuml";

// ASCII mode: the 47 codes that do not give their code page 437 byte.
const std::map<int, std::uint8_t> kAsciiExceptions = {
    {160, 0x20}, {164, 0x6F}, {245, 0x6F}, {248, 0x6F}, {166, 0x7C}, {167, 0x53}, {168, 0x7E},
    {175, 0x7E}, {179, 0x7E}, {185, 0x7E}, {190, 0x7E}, {222, 0x7E}, {240, 0x7E}, {254, 0x7E},
    {169, 0x63}, {173, 0x2D}, {174, 0x72}, {180, 0x27}, {182, 0x50}, {183, 0xF9}, {184, 0x2C},
    {192, 0x41}, {193, 0x41}, {194, 0x41}, {195, 0x41}, {200, 0x45}, {202, 0x45}, {203, 0x45},
    {204, 0x49}, {205, 0x49}, {206, 0x49}, {207, 0x49}, {208, 0x44}, {210, 0x4F}, {211, 0x4F},
    {212, 0x4F}, {213, 0x4F}, {216, 0x4F}, {215, 0x78}, {217, 0x55}, {218, 0x55}, {219, 0x55},
    {221, 0x59}, {226, 0x61}, {227, 0x61}, {234, 0x65}, {253, 0x79}};

// ASCII mode: the other 49 Latin-1 codes, as code page 437 has them.
const std::map<int, std::uint8_t> kCodePage437 = {
    {161, 0xAD}, {162, 0x9B}, {163, 0x9C}, {165, 0x9D}, {170, 0xA6}, {171, 0xAE}, {172, 0xAA},
    {176, 0xF8}, {177, 0xF1}, {178, 0xFD}, {181, 0xE6}, {186, 0xA7}, {187, 0xAF}, {188, 0xAC},
    {189, 0xAB}, {191, 0xA8}, {196, 0x8E}, {197, 0x8F}, {198, 0x92}, {199, 0x80}, {201, 0x90},
    {209, 0xA5}, {214, 0x99}, {220, 0x9A}, {223, 0xE1}, {224, 0x85}, {225, 0xA0}, {228, 0x84},
    {229, 0x86}, {230, 0x91}, {231, 0x87}, {232, 0x8A}, {233, 0x82}, {235, 0x89}, {236, 0x8D},
    {237, 0xA1}, {238, 0x8C}, {239, 0x8B}, {241, 0xA4}, {242, 0x95}, {243, 0xA2}, {244, 0x93},
    {246, 0x94}, {247, 0xF6}, {249, 0x97}, {250, 0xA3}, {251, 0x96}, {252, 0x81}, {255, 0x98}};

TEST(EntityTable, EveryKeyGivesItsByteInBothModes) {
  // Named keys carry their trailing ';', because DecodeEntity is given the text after '&'
  // including the semicolon.
  std::map<std::string, int> keys = {{"quot;", 34}, {"amp;", 38}, {"lt;", 60}, {"gt;", 62}};
  for (int code : {34, 38, 39, 60, 62}) keys["#" + std::to_string(code) + ";"] = code;
  std::istringstream names(kLatin1Names);
  std::string name;
  // The code goes up by one for each name read, so the order of kLatin1Names fixes the codes: the
  // first name gets 160, the 96th gets 255.
  for (int code = 160; names >> name; ++code) {
    keys[name + ";"] = code;
    keys["#" + std::to_string(code) + ";"] = code;
  }
  // 4 named + 5 numeric + 96 × 2 Latin-1 keys = 201.
  ASSERT_EQ(keys.size(), 201u);
  ASSERT_EQ(kAsciiExceptions.size(), 47u);
  // 47 + 49 = 96, one entry per code 160..255; a code missing from both maps makes .at throw,
  // which fails the test.
  ASSERT_EQ(kCodePage437.size(), 49u);

  for (const auto& [key, code] : keys) {
    SCOPED_TRACE(key);
    // Below 160 both modes give the code itself.
    std::uint8_t ascii = static_cast<std::uint8_t>(code);
    if (code >= 160) {
      ascii = kAsciiExceptions.count(code) ? kAsciiExceptions.at(code) : kCodePage437.at(code);
    }
    EXPECT_EQ(DecodeEntity(key, OutputMode::kAnsi), static_cast<std::uint8_t>(code));
    EXPECT_EQ(DecodeEntity(key, OutputMode::kAscii), ascii);
  }

  // No key beyond those: the table's rows give exactly this set.
  std::set<std::string> table_keys;
  // A row with an empty name contributes only its numeric key.
  for (const tagshed::EntityRow& row : tagshed::EntityRows()) {
    if (!row.name.empty()) table_keys.insert(std::string(row.name) + ";");
    table_keys.insert("#" + std::to_string(row.code) + ";");
  }
  // Both sets have 201 keys and every table key is in keys, so the two sets are equal.
  EXPECT_EQ(table_keys.size(), 201u);
  for (const std::string& key : table_keys) EXPECT_TRUE(keys.count(key)) << key;
}

TEST(EntityTable, KeysOutsideTheTableAreUnknown) {
  // Covers a missing ';', wrong letter case, hex and zero-padded numbers, codes outside the table,
  // signs, blanks and bytes after the ';'.
  for (const char* key :
       {"", ";", "apos;", "EACUTE;", "Eacute", "eacute", "#x41;", "#065;", "#0160;", "#159;",
        "#256;", "#39", "# 39;", "amp;;", "nbsp; ", "#-39;", "#+160;", "lt;x"}) {
    EXPECT_EQ(DecodeEntity(key, OutputMode::kAnsi), std::nullopt) << key;
    EXPECT_EQ(DecodeEntity(key, OutputMode::kAscii), std::nullopt) << key;
  }
  // A NUL is a byte like any other, not the end of the name.
  EXPECT_EQ(DecodeEntity(std::string_view("amp\0;", 5), OutputMode::kAnsi), std::nullopt);
  // The numeric form is also compared with its full length, so bytes after the NUL count.
  EXPECT_EQ(DecodeEntity(std::string_view("#38\0;", 5), OutputMode::kAnsi), std::nullopt);
}

}  // namespace
