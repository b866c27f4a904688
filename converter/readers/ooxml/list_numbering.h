// List numbers and bullets of a WordprocessingML document: the numbering
// part's definitions (w:num -> w:abstractNum -> levels with start, format and
// level text) and the counters as the list paragraphs come, so that "%1.%2."
// gives "2.1." for the first item under the second one. Bullets drawn from a
// symbol font's private characters become "•".
#pragma once

#include <array>
#include <string>
#include <unordered_map>

#include "converter/readers/ooxml/opc_package.h"

namespace scrivo::ooxml {

class ListNumbering {
 public:
  static constexpr int kLevels = 9;

  void Load(OpcPackage& package, const std::string& numberingPart);
  // The label of the next item of list `numId` at `level` ("" when the list
  // or level is unknown, or shows no label), counting it.
  std::string Next(long numId, int level);

  struct Level {
    long start = 1;
    std::string format = "decimal";
    std::string text;
    bool defined = false;
  };
  using Levels = std::array<Level, kLevels>;

 private:
  std::unordered_map<long, Levels> abstract_;
  std::unordered_map<long, long> numToAbstract_;
  // Counters per abstract definition (lists sharing one continue each other).
  std::unordered_map<long, std::array<long, kLevels>> counters_;
};

// The numbering a paragraph style gives its paragraphs (w:style/w:pPr/w:numPr),
// with the styles it is based on.
class StyleNumbering {
 public:
  void Load(OpcPackage& package, const std::string& stylesPart);
  // numId and level of the style, or numId 0.
  std::pair<long, int> Of(const std::string& styleId) const;

  struct Entry {
    long numId = -1;  // -1: not set by this style
    int level = 0;
    std::string basedOn;
  };

 private:
  std::unordered_map<std::string, Entry> styles_;
};

}  // namespace scrivo::ooxml
