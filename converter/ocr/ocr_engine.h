// The OCR engine: Tesseract run as an outside program, the image on its
// standard input and the text on its standard output, one run per page image,
// under a time limit. A crash, a hang or garbage from the engine is that
// page's reason, never this program's.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "converter/core/ocr_settings.h"

namespace scrivo::ocr {

struct EngineText {
  bool ok = false;
  std::string text;  // cleaned (ocr_text.h)
  std::string why;   // when not ok: "the OCR engine crashed: signal 11"
  bool timedOut = false;
};

class OcrEngine {
 public:
  // The engine the settings name (--ocr-engine, else "tesseract" found beside
  // this program, in the installed shared folder or on PATH) with the
  // languages it has. Null with `why` when there is none, or when none of the
  // asked languages is installed. Engines are looked at once per process.
  static std::shared_ptr<const OcrEngine> Find(const OcrSettings& settings, std::string& why);

  const std::string& path() const { return path_; }
  // The languages the runs use ("jpn+jpn_vert+eng"): the asked ones that are
  // installed, with jpn_vert beside jpn for pages set vertically.
  const std::string& languages() const { return languages_; }
  // Asked languages the engine does not have ("jpn").
  const std::vector<std::string>& missing() const { return missing_; }

  // One page image in any format the engine reads. `alone`: no other run goes
  // on at the same time, so the engine may use every core.
  EngineText Recognise(std::span<const std::uint8_t> image, std::chrono::milliseconds timeLimit, bool alone) const;

 private:
  std::string path_;
  std::string languages_;
  std::vector<std::string> missing_;
  bool orientation_ = false;  // the orientation data (osd) is installed: sideways pages are turned
};

// "install tesseract-ocr (and tesseract-ocr-jpn, ...) or name an engine with --ocr-engine=PATH"
std::string NoEngineAdvice();

}  // namespace scrivo::ocr
