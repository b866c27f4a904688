/*
 * Parses the three --ocr options into OcrSettings and writes OcrSettings back out as the same
 * option words. ApplyOcrArgument reports whether an argument was one of these options separately
 * from whether its value could be used, so the caller can report the error. OcrArguments mirrors
 * it: the mode and languages are always written, and the engine only when it is set.
 */
#include "converter/ocr/ocr_arguments.h"

namespace scrivo::ocr {
namespace {

constexpr std::string_view kMode = "--ocr=";
constexpr std::string_view kLanguages = "--ocr-lang=";
constexpr std::string_view kEngine = "--ocr-engine=";

bool IsNameChar(char c) {
  // Only ASCII letters, digits and '_' count; anything else ends the check as false.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool IsLanguageList(std::string_view languages) {
  // An empty list, or one longer than 200 characters, is refused.
  if (languages.empty() || languages.size() > 200) return false;
  bool nameStarted = false;
  for (const char c : languages) {
    if (c == '+') {
      // A '+' at the start, or right after another '+', has no name before it: "jpn++eng" is
      // false.
      if (!nameStarted) return false;
      nameStarted = false;
    } else if (IsNameChar(c)) {
      nameStarted = true;
    } else {
      return false;
    }
  }
  // A trailing '+' leaves nameStarted false: "eng+" is false, "jpn+eng" is true.
  return nameStarted;
}

bool ApplyOcrArgument(std::string_view arg, OcrSettings& settings, std::string& error) {
  if (arg.starts_with(kMode)) {
    const std::string_view value = arg.substr(kMode.size());
    if (value == "auto") {
      settings.mode = OcrMode::kAuto;
    } else if (value == "never") {
      settings.mode = OcrMode::kNever;
    } else if (value == "always") {
      settings.mode = OcrMode::kAlways;
    } else {
      error = "--ocr must be auto, never or always";
    }
    // Returns true even for a bad value, since the argument was still an OCR option and only
    // `error` tells the two cases apart.
    return true;
  }
  if (arg.starts_with(kLanguages)) {
    const std::string_view value = arg.substr(kLanguages.size());
    // The list goes to the engine as one word; a name like "-c x" would be
    // taken for its options.
    if (IsLanguageList(value)) {
      settings.languages = std::string(value);
    } else {
      error = "--ocr-lang must be language names joined by '+' (jpn+eng)";
    }
    return true;
  }
  if (arg.starts_with(kEngine)) {
    const std::string_view value = arg.substr(kEngine.size());
    // Only emptiness is checked here; the path itself is not looked at.
    if (value.empty()) {
      error = "--ocr-engine needs the path of the engine (tesseract)";
    } else {
      settings.engine = std::string(value);
    }
    return true;
  }
  return false;
}

std::vector<std::string> OcrArguments(const OcrSettings& settings) {
  std::vector<std::string> words;
  switch (settings.mode) {
    case OcrMode::kAuto: words.emplace_back("--ocr=auto"); break;
    case OcrMode::kNever: words.emplace_back("--ocr=never"); break;
    case OcrMode::kAlways: words.emplace_back("--ocr=always"); break;
  }
  // The languages are always written, even when empty.
  words.push_back(std::string(kLanguages) + settings.languages);
  if (!settings.engine.empty()) words.push_back(std::string(kEngine) + settings.engine);
  return words;
}

}  // namespace scrivo::ocr
