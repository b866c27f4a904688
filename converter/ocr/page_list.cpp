/*
 * Collapses each run of consecutive numbers into first-last and joins the runs with commas:
 * {1,2,3,7,9,10} gives "1-3,7,9-10", and no pages give an empty string.
 */
#include "converter/ocr/page_list.h"

namespace scrivo::ocr {

std::string PageList(const std::vector<int>& pages) {
  std::string list;
  for (std::size_t i = 0; i < pages.size();) {
    std::size_t j = i;
    while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
    if (!list.empty()) list += ',';
    list += std::to_string(pages[i]);
    if (j > i) list += '-' + std::to_string(pages[j]);
    i = j + 1;
  }
  return list;
}

}  // namespace scrivo::ocr
