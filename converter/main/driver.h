// scrivo's command line: options, wildcards, one conversion per document, the
// text re-encoded and written to standard output or to a .txt file.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "converter/core/ocr_settings.h"
#include "converter/core/read_result.h"

namespace scrivo {

enum class OutputMode : char { kShiftJis = 's', kEuc = 'e', kJis = 'j', kUtf8 = 'u' };

// Runs the whole command line (args without the program name); returns the
// exit code: 1 for the usage screen, for a document list that cannot be read
// and when `out` fails (the run stops there), otherwise 0. `progress`, when
// given, receives a progress line (a terminal's standard error).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream* progress = nullptr);

// Whether an interruption could leave something behind: worker processes
// (--isolate) or the temporary file of a -f write. Any other run may end at
// once by the signal's own action.
bool RunMayLeaveSomethingBehind(const std::vector<std::string>& args);

// The settings the options on a command line change, as they stand so far.
struct OutputSettings {
  OutputMode mode = OutputMode::kShiftJis;
  bool toFile = false;
};
// Applies an option argument (one starting with '-'; only its second
// character counts); true when it asks for the one-line usage.
bool ApplyOption(const std::string& arg, OutputSettings& settings);
// The one-line usage that -h and -? print.
inline constexpr const char* kShortUsage = "Usage: scrivo [-f] <filename...>\n";

// Converts one document and writes its text; prints "error in " on failure.
void ConvertFile(const std::string& path, OutputMode mode, bool toFile, std::ostream& out);

// The two halves of ConvertFile: reading and re-encoding (no output, safe to
// run on several documents at once), then writing the text or the error line.
struct PreparedText {
  bool converted = false;
  bool partial = false;    // converted, but some of the document was lost (see warnings)
  std::string bytes;       // the text in the output encoding
  OutputMode mode = OutputMode::kShiftJis;  // that encoding
  std::string format;      // the reader that read it ("Word", "Text", ...), empty when none
  std::string error;       // why it was not converted
  std::vector<std::string> warnings;  // what was lost or noticed, in reading order
  std::string metadataJson = "{}";    // what the document says about itself, as a JSON object
  std::uint64_t inputBytes = 0;
  double seconds = 0;
  // A document inside another (an archive member, an attachment): its path
  // ("archive.zip!/docs/report.docx"), its container's path and its depth
  // (1 for a member of a document on the command line); 0 for the others.
  std::string path;
  std::string container;
  int depth = 0;
  // The documents inside this one, depth first (see embedded_walk.h); their
  // own `members` stay empty.
  std::vector<PreparedText> members;
};
inline constexpr const char* kOutOfMemory = "out of memory";
// The bytes of text a prepared document holds, its members' included.
std::size_t TextBytes(const PreparedText& prepared);
// `readEmbedded` false (--no-embedded): the document's own text only.
PreparedText PrepareText(const std::string& path, OutputMode mode, bool rawPdfOrder = false,
                         const OcrSettings& ocr = {}, bool readEmbedded = true);
void DeliverText(const std::string& path, bool toFile, PreparedText prepared, std::ostream& out);
// --verbose: each reason on `err`, "scrivo: <path>: <reason>" (the failure's,
// then every warning).
void PrintReasons(const std::string& path, const PreparedText& prepared, std::ostream& err);

// The number of documents converted at once, from a "--jobs=N" argument (the
// option loop ignores it as an unknown option): 1 when absent or unreadable,
// one per processor for 0, at most kMaxJobs.
inline constexpr int kMaxJobs = 64;
int JobsFromArguments(const std::vector<std::string>& args);

// The name the text of `path` is written to with -f: the file name's extension
// replaced by ".txt", or ".txt" appended when the file name has none.
std::string OutputNameFor(const std::string& path);

// The text in the output encoding, converted once: UTF-8 output is always
// valid UTF-8 (invalid sequences become U+FFFD); the Japanese encodings take
// '?' for a character they cannot hold. Text already in the output encoding
// is moved, not copied.
std::string EncodeOutput(DocumentText text, OutputMode mode);

}  // namespace scrivo
