// The OCR engine run as an outside program: its text made ours, its crash,
// hang, failure and flood turned into the page's reason; the options; pages
// run side by side and returned in order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "converter/ocr/ocr_arguments.h"
#include "converter/ocr/ocr_engine.h"
#include "converter/ocr/ocr_text.h"
#include "converter/ocr/page_batch.h"
#include "converter/ocr/page_list.h"
#include "platform/process/program_search.h"
#include "tests/ocr/fake_engine.h"

namespace ocrtest {

// Full path of the engine program found on the search path, or an empty string when there is none.
std::string RealEngine() {
  const auto found = platform::FindProgram("tesseract", "");
  return found ? *found : std::string();
}

namespace {

using scrivo::OcrMode;
using scrivo::OcrSettings;
using namespace scrivo::ocr;
using namespace std::chrono_literals;

// Reinterprets the string's bytes without copying them; the string must outlive the returned span.
std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Asks OcrEngine::Find for an engine with this program and language list. When Find gives none,
// the test fails with Find's reason and a null pointer is returned.
std::shared_ptr<const OcrEngine> Engine(const std::string& path, const std::string& languages = "jpn+eng") {
  OcrSettings settings;
  settings.engine = path;
  settings.languages = languages;
  std::string why;
  auto engine = OcrEngine::Find(settings, why);
  EXPECT_TRUE(engine) << why;
  return engine;
}

TEST(OcrText, EngineOutputBecomesOurText) {
  struct Case {
    std::string_view engine, ours;
  } cases[] = {
      {"Hello world\n\nSecond paragraph\n\f", "Hello world\r\n\r\nSecond paragraph\r\n"},
      {"\n\n  \nline one  \nline two\n\n\n\nline three\f", "line one\r\nline two\r\n\r\nline three\r\n"},
      {"\f", ""},
      {"", ""},
      {"bad \xFF byte\n", "bad \xEF\xBF\xBD byte\r\n"},
  };
  // LF becomes CRLF, trailing spaces and the form feed are dropped, and leading blank lines go.
  // Runs of blank lines shrink to one, the text ends with one CRLF, and invalid bytes become
  // U+FFFD. A page holding only a form feed gives empty text.
  for (const Case& c : cases) EXPECT_EQ(CleanEngineText(c.engine), c.ours) << c.engine;
}

TEST(OcrArguments, OptionsAndTheirErrors) {
  OcrSettings s;
  std::string error;
  EXPECT_TRUE(ApplyOcrArgument("--ocr=never", s, error));
  EXPECT_EQ(s.mode, OcrMode::kNever);
  EXPECT_TRUE(ApplyOcrArgument("--ocr=always", s, error));
  EXPECT_EQ(s.mode, OcrMode::kAlways);
  EXPECT_TRUE(ApplyOcrArgument("--ocr-lang=jpn_vert+eng", s, error));
  EXPECT_EQ(s.languages, "jpn_vert+eng");
  EXPECT_TRUE(ApplyOcrArgument("--ocr-engine=/opt/t", s, error));
  EXPECT_EQ(s.engine, "/opt/t");
  EXPECT_TRUE(error.empty());
  // A word that is not an OCR option returns false. An OCR option returns true even when its value
  // is refused, and the problem is reported through error instead.
  EXPECT_FALSE(ApplyOcrArgument("--jobs=2", s, error));
  // A language list is one word for the engine: nothing that could pass as its options.
  for (const char* bad : {"--ocr-lang=", "--ocr-lang=jpn+", "--ocr-lang=-c x", "--ocr-lang=+eng", "--ocr-lang=a/b"}) {
    error.clear();
    EXPECT_TRUE(ApplyOcrArgument(bad, s, error));
    // Each refused language list leaves the earlier valid value in place, as the check after the
    // loop shows.
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_EQ(s.languages, "jpn_vert+eng");
  error.clear();
  ApplyOcrArgument("--ocr=sometimes", s, error);
  EXPECT_EQ(error, "--ocr must be auto, never or always");
  // Written back for a worker, they give the same settings.
  OcrSettings again;
  // OcrArguments turns settings back into option words; applying them to fresh settings must give
  // the same mode, languages and engine.
  for (const std::string& word : OcrArguments(s)) ApplyOcrArgument(word, again, error);
  EXPECT_EQ(again.mode, s.mode);
  EXPECT_EQ(again.languages, s.languages);
  EXPECT_EQ(again.engine, s.engine);
}

TEST(OcrPageList, RunsOfPages) {
  EXPECT_EQ(PageList({}), "");
  EXPECT_EQ(PageList({4}), "4");
  EXPECT_EQ(PageList({1, 2, 3, 7, 9, 10}), "1-3,7,9-10");
}

TEST(OcrEngine, LanguagesAreThoseInstalledWithVerticalJapaneseBesideJapanese) {
  testsupport::TempDir dir;
  const std::string path = FakeEngine(dir, "engine", "cat");
  const auto engine = Engine(path, "jpn+eng+fra");
  ASSERT_TRUE(engine);
  // The fake lists eng, jpn and osd: no jpn_vert to add, fra is missing.
  EXPECT_EQ(engine->languages(), "jpn+eng");
  EXPECT_EQ(engine->missing(), std::vector<std::string>{"fra"});
  OcrSettings settings;
  settings.engine = path;
  settings.languages = "fra";
  std::string why;
  // When none of the requested languages is installed, Find fails with a reason that names them.
  EXPECT_FALSE(OcrEngine::Find(settings, why));
  EXPECT_NE(why.find("none of the languages fra"), std::string::npos) << why;
}

TEST(OcrEngine, AnEngineThatCannotRunIsNamed) {
  testsupport::TempDir dir;
  OcrSettings settings;
  settings.engine = dir.Write("not-a-program", "text");
  std::string why;
  // A file that exists but cannot be executed is refused with a message naming it; a path that
  // does not exist is refused too, with its message left unchecked.
  EXPECT_FALSE(OcrEngine::Find(settings, why));
  EXPECT_EQ(why, "the OCR engine " + settings.engine + " is not a program that can be run");
  settings.engine = (dir.path() / "missing").string();
  EXPECT_FALSE(OcrEngine::Find(settings, why));
}

TEST(OcrEngine, ItsFailuresAreThePagesReasons) {
  testsupport::TempDir dir;
  struct Case {
    const char* body;
    std::string_view why;  // start of the reason; empty: read
    std::string_view text;
  } cases[] = {
      {"cat; printf '\\f'", "", "page image bytes\r\n"},
      {"kill -SEGV $$", "the OCR engine crashed: signal 11", ""},
      {"echo 'Error in pixReadMem: Unknown format: no pix returned' >&2; echo 'Error during processing.' >&2; exit 1",
       "the OCR engine exit status 1 (Error in pixReadMem: Unknown format: no pix returned)", ""},
      {"sleep 30", "the OCR engine timed out after 1 s", ""},
      // Output closed, still running: the same time limit ends it.
      {"exec >&- 2>&-; sleep 30", "the OCR engine timed out after 1 s", ""},
      // Text without end is cut at the page's bound, the text so far kept.
      {"while :; do echo aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa; done", "the OCR engine wrote more than 4 MB", "a"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Each case gets its own script file, so the engines never share one.
    const auto engine = Engine(FakeEngine(dir, "engine" + std::to_string(i++), c.body));
    ASSERT_TRUE(engine);
    const auto start = std::chrono::steady_clock::now();
    // Each page gets one second. The elapsed-time check below proves that a hanging engine, or one
    // that has closed its output, is ended near that limit rather than after its 30-second sleep.
    const EngineText result = engine->Recognise(Bytes("page image bytes\n"), 1s, true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << c.body;
    EXPECT_EQ(result.why.substr(0, c.why.size()), c.why) << c.body;
    // ok holds when no reason is expected, and also for the flood case, where the text so far is
    // kept beside the reason.
    EXPECT_EQ(result.ok, c.why.empty() || !c.text.empty()) << c.body;
    EXPECT_EQ(result.text.substr(0, c.text.size()), c.text) << c.body;
  }
}

TEST(OcrPages, RunSideBySideAndComeBackInOrder) {
  testsupport::TempDir dir;
  // Each page's "image" is its text; later pages finish first.
  const auto engine = Engine(FakeEngine(dir, "engine", "t=$(cat); sleep 0.$((9 - ${#t} % 10)); printf '%s' \"$t\""));
  ASSERT_TRUE(engine);
  std::vector<PageJob> jobs;
  for (int i = 1; i <= 6; ++i) {
    PageJob job;
    job.label = "page " + std::to_string(i);
    job.prepare = [i] {
      PageImage image;
      // Page 4's preparation gives a reason instead of an image, and page 5 gives an empty image.
      if (i == 4) {
        image.why = "not read: its image claims too much";
      } else if (i != 5) {
        const std::string text = "text of page " + std::string(static_cast<std::size_t>(i), '!');
        image.bytes.assign(text.begin(), text.end());
      }
      return image;
    };
    jobs.push_back(std::move(job));
  }
  OcrSettings settings;
  // Three pages at a time. Whatever order they finish in, the callback must see done rise by
  // exactly one per page, up to six.
  settings.jobs = 3;
  std::size_t lastDone = 0;
  const std::vector<PageText> texts = RecognisePages(*engine, jobs, settings, [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, 6u);
    EXPECT_EQ(done, lastDone + 1);
    lastDone = done;
  });
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(lastDone, 6u);
  for (int i = 1; i <= 6; ++i) {
    const PageText& t = texts[static_cast<std::size_t>(i - 1)];
    if (i == 4) {
      EXPECT_FALSE(t.read);
      // The job's label is put in front of the preparation's reason.
      EXPECT_EQ(t.why, "page 4: not read: its image claims too much");
    } else if (i == 5) {
      EXPECT_TRUE(t.read);  // nothing to read on it
      EXPECT_EQ(t.text, "");
    } else {
      EXPECT_EQ(t.text, "text of page " + std::string(static_cast<std::size_t>(i), '!') + "\r\n");
    }
  }
}

TEST(OcrPages, TheDocumentsTimeLimitEndsThem) {
  testsupport::TempDir dir;
  const auto engine = Engine(FakeEngine(dir, "engine", "cat >/dev/null; sleep 30"));
  ASSERT_TRUE(engine);
  std::vector<PageJob> jobs(3);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    jobs[i].label = "page " + std::to_string(i + 1);
    // Every page is three bytes, and the script swallows its input and sleeps 30 s, so only the
    // one-second document limit can end the run.
    jobs[i].prepare = [] { return PageImage{{1, 2, 3}, {}, {}}; };
  }
  OcrSettings settings;
  settings.documentSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  const auto texts = RecognisePages(*engine, jobs, settings);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // The first and the last page both carry the limit's reason as the page's text.
  EXPECT_EQ(texts[0].why, "page 1: not read: the document's time limit of 1 s was reached");
  EXPECT_EQ(texts[2].why, "page 3: not read: the document's time limit of 1 s was reached");
}

}  // namespace
}  // namespace ocrtest
