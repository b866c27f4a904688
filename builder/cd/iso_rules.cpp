/*
 * Window-free arithmetic and text rules of the image page: the size thresholds, the progress
 * range, the count and date texts, label and file-name handling, and a folder containment test.
 */
#include "builder/cd/iso_rules.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace libravo::cd {

bool IsoNeedsSizeQuestion(std::uint64_t selectedSize) {
  return selectedSize > kIsoSizeQuestionBytes;
}

bool HasRoomForIso(std::uint64_t selectedSize, std::uint64_t freeK) {
  // Example: 950,000,000 bytes need 1,000,000 units, so a freeK of 1,000,000 passes and 999,999
  // refuses.
  return selectedSize / kIsoBytesPerFreeUnit <= freeK;
}

int IsoProgressRange(std::uint64_t selectedSize, int calibration) {
  const std::uint64_t cal = calibration > 0 ? static_cast<std::uint64_t>(calibration) : 0;
  const std::uint64_t millions = selectedSize / 1'000'000;
  const std::uint64_t steps =
      cal != 0 && millions > UINT64_MAX / cal ? UINT64_MAX : millions * cal / 10;
  const std::uint64_t bounded = std::min<std::uint64_t>(steps, INT_MAX);
  return std::max(kMinProgressSteps, static_cast<int>(bounded));
}

std::string IsoCountText(int count) {
  // 1234 gives "0234", and a negative count gives "0000".
  const int lastThree = count < 0 ? 0 : count % 1000;
  char text[8];
  std::snprintf(text, sizeof text, "0%03d", lastThree);
  return text;
}

std::string DateLabel(int year, int month, int day) {
  char text[16];
  // Adding 100 before the second modulo keeps the two digits of a negative year non-negative.
  std::snprintf(text, sizeof text, "%02d%02d%02d", ((year % 100) + 100) % 100, month % 100,
                day % 100);
  return text;
}

bool IsAcceptableLabel(std::size_t characters) {
  return characters >= kMinLabelLength && characters <= kMaxLabelLength;
}

std::string IsoFileNameFromBox(std::string_view typed) {
  std::string name(typed);
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

bool IsInsideFolder(const std::string& folder, const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code ec1, ec2;
  const fs::path f = fs::weakly_canonical(fs::absolute(folder), ec1);
  const fs::path r = fs::weakly_canonical(fs::absolute(root), ec2);
  if (ec1 || ec2) return false;
  auto fi = f.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++fi) {
    if (ri->empty()) continue;  // the trailing "/" of the root
    // Whole path elements are compared, so /a/bc is not inside /a/b.
    if (fi == f.end() || *fi != *ri) return false;
  }
  return true;
}

std::string WithTrailingSlash(std::string_view folder) {
  std::string text(folder);
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace libravo::cd
