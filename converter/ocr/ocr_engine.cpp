#include "converter/ocr/ocr_engine.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "converter/ocr/ocr_limits.h"
#include "converter/ocr/ocr_text.h"
#include "platform/process/program_run.h"
#include "platform/process/program_search.h"

namespace scrivo::ocr {
namespace {

constexpr const char* kEngineName = "tesseract";
constexpr auto kListingLimit = std::chrono::seconds(20);

std::vector<std::string> SplitLanguages(std::string_view list) {
  std::vector<std::string> names;
  while (!list.empty()) {
    const std::size_t plus = std::min(list.find('+'), list.size());
    if (plus > 0) names.emplace_back(list.substr(0, plus));
    list.remove_prefix(std::min(plus + 1, list.size()));
  }
  return names;
}

// The languages an engine lists, or nullopt when it lists none in the form
// Tesseract uses (an engine of another make: it gets the asked ones).
std::optional<std::vector<std::string>> ListLanguages(const std::string& path) {
  platform::ProgramRun run;
  run.words = {path, "--list-langs"};
  run.timeLimit = kListingLimit;
  run.maxOutputBytes = 1 << 16;
  const platform::ProgramOutcome outcome = platform::RunProgram(run);
  if (!outcome.Succeeded()) return std::nullopt;
  std::string_view rest = outcome.output;
  const std::size_t header = rest.find("List of available languages");
  if (header == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(header);
  rest.remove_prefix(std::min(rest.find('\n'), rest.size()));
  std::vector<std::string> names;
  while (!rest.empty()) {
    rest.remove_prefix(1);
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view name = rest.substr(0, end);
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
    if (!name.empty()) names.emplace_back(name);
    rest.remove_prefix(end);
  }
  return names;
}

// Each engine is asked for its languages once per process.
const std::optional<std::vector<std::string>>& InstalledLanguages(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::optional<std::vector<std::string>>> known;
  std::lock_guard lock(mutex);
  auto it = known.find(path);
  if (it == known.end()) it = known.emplace(path, ListLanguages(path)).first;
  return it->second;
}

std::string PackageOf(const std::string& language) {
  std::string name = language;
  std::replace(name.begin(), name.end(), '_', '-');
  return "tesseract-ocr-" + name;
}

}  // namespace

std::string NoEngineAdvice() {
  return "install tesseract-ocr with tesseract-ocr-jpn, tesseract-ocr-jpn-vert and tesseract-ocr-eng, "
         "or name an engine with --ocr-engine=PATH";
}

std::shared_ptr<const OcrEngine> OcrEngine::Find(const OcrSettings& settings, std::string& why) {
  auto engine = std::make_shared<OcrEngine>();
  if (!settings.engine.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(settings.engine, ec) || ::access(settings.engine.c_str(), X_OK) != 0) {
      why = "the OCR engine " + settings.engine + " is not a program that can be run";
      return nullptr;
    }
    engine->path_ = settings.engine;
  } else if (auto found = platform::FindProgram(kEngineName, platform::ThisProgramDir())) {
    engine->path_ = *found;
  } else {
    why = "no OCR engine: " + NoEngineAdvice();
    return nullptr;
  }
  std::vector<std::string> asked = SplitLanguages(settings.languages);
  const auto& installed = InstalledLanguages(engine->path_);
  const auto has = [&](const std::string& name) {
    return !installed || std::find(installed->begin(), installed->end(), name) != installed->end();
  };
  std::vector<std::string> usable;
  for (const std::string& name : asked) {
    if (has(name)) {
      if (std::find(usable.begin(), usable.end(), name) == usable.end()) usable.push_back(name);
    } else {
      engine->missing_.push_back(name);
    }
  }
  if (usable.empty()) {
    why = "the OCR engine has none of the languages " + settings.languages + " (install " + PackageOf(asked.empty() ? "eng" : asked[0]) + ")";
    return nullptr;
  }
  // Japanese set vertically needs its own model; with both, the engine's
  // layout pass takes each block in the direction it runs.
  const auto jpn = std::find(usable.begin(), usable.end(), "jpn");
  if (installed && jpn != usable.end() && has("jpn_vert") &&
      std::find(usable.begin(), usable.end(), "jpn_vert") == usable.end()) {
    usable.insert(jpn + 1, "jpn_vert");
  }
  for (const std::string& name : usable) {
    if (!engine->languages_.empty()) engine->languages_ += '+';
    engine->languages_ += name;
  }
  engine->orientation_ = installed && has("osd");
  return engine;
}

EngineText OcrEngine::Recognise(std::span<const std::uint8_t> image, std::chrono::milliseconds timeLimit,
                                bool alone) const {
  platform::ProgramRun run;
  // --psm 1 finds the page's orientation first and turns sideways pages
  // upright; without the orientation data, the engine's default layout pass.
  run.words = {path_, "stdin", "stdout", "-l", languages_, "--psm", orientation_ ? "1" : "3",
               // Japanese has no blanks between words: keep only those on the page.
               "-c", "preserve_interword_spaces=1"};
  run.input = std::string_view(reinterpret_cast<const char*>(image.data()), image.size());
  // Engines running side by side each take one core.
  if (!alone) run.environment.push_back("OMP_THREAD_LIMIT=1");
  run.timeLimit = timeLimit.count() > 0 ? timeLimit : std::chrono::seconds(limits::kEngineCeilingSeconds);
  run.maxOutputBytes = limits::kMaxPageTextBytes;
  const platform::ProgramOutcome outcome = platform::RunProgram(run);
  EngineText result;
  if (outcome.end == platform::ProgramOutcome::End::kOutputTooLong) {
    // The text so far is kept; the rest of the page is lost.
    result.ok = true;
    result.text = CleanEngineText(outcome.output);
    result.why = "the OCR engine wrote more than " + std::to_string(limits::kMaxPageTextBytes >> 20) + " MB of text";
    return result;
  }
  if (!outcome.Succeeded()) {
    result.why = "the OCR engine " + outcome.Describe(run.timeLimit);
    result.timedOut = outcome.end == platform::ProgramOutcome::End::kTimedOut;
    // Its own words say what it could not do ("Error in pixReadMem: Unknown format").
    // Tesseract's first "Error in" line names the cause; else its last line.
    std::string_view said = outcome.errors;
    if (const std::size_t first = said.find("Error in "); first != std::string_view::npos) {
      said = said.substr(first);
      said = said.substr(0, std::min(said.find('\n'), said.size()));
    } else {
      while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.remove_suffix(1);
      if (const std::size_t last = said.rfind('\n'); last != std::string_view::npos) said.remove_prefix(last + 1);
    }
    if (!said.empty() && outcome.end == platform::ProgramOutcome::End::kExited) {
      result.why += " (" + std::string(said.substr(0, 200)) + ")";
    }
    return result;
  }
  result.ok = true;
  result.text = CleanEngineText(outcome.output);
  return result;
}

}  // namespace scrivo::ocr
