// The OCR options of scrivo's command line: --ocr=auto|never|always,
// --ocr-lang=LANGS, --ocr-engine=PATH; and the same options written back for
// a worker process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converter/core/ocr_settings.h"

namespace scrivo::ocr {

// Applies `arg` when it is an OCR option; false otherwise. A value that cannot
// be used sets `error` ("--ocr must be auto, never or always") and changes nothing.
bool ApplyOcrArgument(std::string_view arg, OcrSettings& settings, std::string& error);

// The options that give `settings` again (for a worker's command line).
std::vector<std::string> OcrArguments(const OcrSettings& settings);

// True for language lists the engine can be given as they are: names of
// letters, digits and '_' joined by '+' ("jpn+eng", "jpn_vert").
bool IsLanguageList(std::string_view languages);

}  // namespace scrivo::ocr
