/*
 * Maps a cell's XF index to a format index, and that index to a compiled format code, compiling
 * each code on first use and keeping it in compiled_. Register drops the cached entry for its
 * index and SetLocale clears the whole cache, so the next lookup compiles the new code.
 */
#include "converter/readers/excel/number_formats.h"

namespace scrivo::excel {
namespace {

// XF indexes of cells are 16-bit, so more XF records could never be used.
constexpr std::size_t kMaxXfRecords = 65536;

}  // namespace

void NumberFormats::AddXf(std::uint16_t formatIndex) {
  if (xfFormats_.size() < kMaxXfRecords) xfFormats_.push_back(formatIndex);
}

void NumberFormats::Register(std::uint16_t formatIndex, std::string_view code) {
  codes_[formatIndex] = std::string(code);
  compiled_.erase(formatIndex);
}

void NumberFormats::RegisterNext(std::string_view code) {
  Register(nextImplicitIndex_, code);
  // Stops at 65535, so further implicit FORMAT records all overwrite that index instead of
  // wrapping back to 0.
  if (nextImplicitIndex_ < UINT16_MAX) ++nextImplicitIndex_;
}

void NumberFormats::SetLocale(spreadsheet::BuiltInLocale locale) {
  if (locale == locale_) return;
  locale_ = locale;
  compiled_.clear();
}

const spreadsheet::CompiledFormat& NumberFormats::ForFormatIndex(std::uint16_t formatIndex) const {
  if (const auto it = compiled_.find(formatIndex); it != compiled_.end()) return it->second;
  std::string_view code = spreadsheet::BuiltInFormatCode(formatIndex, locale_);
  // The workbook's own FORMAT code, when registered, takes the place of the locale's built-in
  // code.
  if (const auto it = codes_.find(formatIndex); it != codes_.end()) code = it->second;
  return compiled_.emplace(formatIndex, spreadsheet::CompiledFormat(code)).first->second;
}

std::string NumberFormats::Format(std::uint16_t xfIndex, double value, bool date1904,
                                  int generalDecimals) const {
  // An XF index past the recorded XFs falls back to format index 0.
  const std::uint16_t formatIndex = xfIndex < xfFormats_.size() ? xfFormats_[xfIndex] : 0;
  return ForFormatIndex(formatIndex).Format(value, date1904, generalDecimals);
}

}  // namespace scrivo::excel
