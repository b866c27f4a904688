/*
 * Turns a command line into conversions. RunCommandLine reads the run settings and the document
 * lists, then builds a factory of preparers that convert either in this process or through
 * isolated workers. It then hands a batch plan to RunBatch, or walks the arguments one at a time
 * in RunInTurn. Every document takes two steps: PrepareText reads, converts and re-encodes it into
 * a PreparedText without writing anything, and DeliverText writes that text to the stream or to a
 * .txt file, or prints the error line. In RunInTurn, an option argument changes the OutputSettings
 * used for the paths that follow it.
 */
#include "converter/main/driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iostream>
#include <new>
#include <string_view>
#include <thread>

#include "converter/core/document_converter.h"
#include "converter/formats/format_registry.h"
#include "converter/main/embedded_walk.h"
#include "converter/main/json_record.h"
#include "converter/main/member_texts.h"
#include "converter/encoding/japanese_encodings.h"
#include "converter/main/command_arguments.h"
#include "converter/main/document_preparer.h"
#include "converter/main/interruption.h"
#include "converter/main/parallel_batch.h"
#include "converter/main/progress_line.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"
#include "platform/files/replacing_write.h"
#include "platform/files/wildcard.h"
#include "converter/main/test_fault.h"

namespace scrivo {
namespace {

// The full usage screen, shown when the command line has no arguments at all.
void PrintUsage(std::ostream& out) {
  out << "Usage: scrivo [-s|-e|-j][-f] <filename...>\n"
      << "\t-s : convert to ShiftJIS(default)\n"
      << "\t-e : convert to EUC\n"
      << "\t-j : convert to JIS\n"
      << "\t-u : convert to UTF-8\n"
      << "\t-f : output to file\n"
      << "\n";
}

}  // namespace

std::string OutputNameFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Only a dot inside the file name itself counts: "dir.v2/readme" has its last dot at 3 and its
  // name starting at 7, so it becomes "dir.v2/readme.txt", while "a/report.docx" becomes
  // "a/report.txt".
  const std::size_t dot = path.rfind('.');
  // A dot that starts the file name (".profile") names no extension either.
  if (dot == std::string::npos || dot <= nameStart) return path + ".txt";
  return path.substr(0, dot) + ".txt";
}

std::string EncodeOutput(DocumentText text, OutputMode mode) {
  if (text.encoding == TextEncoding::kUtf8) {
    if (mode == OutputMode::kUtf8) return platform::unicode::RepairUtf8(std::move(text.bytes));
    // UTF-8 text bound for a Japanese encoding is first turned into Shift_JIS, so the switch below
    // converts from the bytes as they now stand.
    text.bytes = encoding::Utf8ToSjis(platform::AsBytes(text.bytes));
  }
  switch (mode) {
    case OutputMode::kEuc:
      return encoding::ToEuc(text.bytes);
    case OutputMode::kJis:
      return encoding::ToJis(text.bytes);
    case OutputMode::kUtf8:
      return platform::cp932::ToUtf8(text.bytes);
    case OutputMode::kShiftJis:
      break;
  }
  // Shift_JIS output hands the bytes back without converting them.
  return std::move(text.bytes);
}

std::size_t TextBytes(const PreparedText& prepared) {
  std::size_t total = prepared.bytes.size();
  // A single level is enough: members hold no members of their own.
  for (const PreparedText& member : prepared.members) total += member.bytes.size();
  return total;
}

PreparedText PrepareText(const std::string& path, OutputMode mode, bool rawPdfOrder, const OcrSettings& ocr,
                         bool readEmbedded) {
  const auto start = std::chrono::steady_clock::now();
  PreparedText prepared;
  prepared.mode = mode;
  // When stat fails, inputBytes stays 0 and the conversion goes ahead.
  if (struct stat st {}; ::stat(path.c_str(), &st) == 0) prepared.inputBytes = static_cast<std::uint64_t>(st.st_size);
  try {
    ApplyTestFault(path);
    ConvertOptions options;
    options.unicodeOutput = mode == OutputMode::kUtf8;
    options.pdf.rawOrder = rawPdfOrder;  // --raw: PDF text in content-stream order
    options.ocr = ocr;
    options.readEmbedded = readEmbedded;  // --no-embedded: the document's own text only
    // Each call makes its own converter; Format() after Dispatch names the reader that took the
    // file.
    DocumentConverter converter(Formats());
    std::string why;
    std::optional<InputFile> file = InputFile::Open(path, &why);
    // A failed Open may leave `why` empty, and a generic reason then stands in for it.
    ReadResult result = file ? converter.Dispatch(*file, options)
                             : ReadResult::Failure(why.empty() ? "cannot open the file" : why);
    prepared.format = converter.Format();
    // The documents inside come first: what is left of them unread is part
    // of the container's outcome.
    if (file && readEmbedded && !result.Failed() && !result.embedded.empty()) {
      // Members are prepared while the file is still open, because PrepareMembers reads the
      // container's bytes.
      prepared.members = PrepareMembers(path, file->Bytes(), result, options, mode);
      // The container's own text is then written beside naming lines, so every 0x1C in it is
      // replaced first.
      NeutralizeSeparators(result.text);
    }
    // The text is the result's own: the file's bytes (and what was copied out
    // of them) go before the output encoding makes its copy.
    file.reset();
    prepared.warnings = std::move(result.warnings);
    prepared.metadataJson = MetadataJson(result.metadata);
    if (result.Failed()) {
      prepared.error = std::move(result.error);
    } else {
      // `partial` and the encoded bytes are set only on success; a failure keeps the error and
      // warnings but no text.
      prepared.partial = result.Partial();
      prepared.bytes = EncodeOutput(DocumentText{std::move(result.text), result.encoding}, mode);
      prepared.converted = true;
    }
  } catch (const std::bad_alloc&) {
    // A document too large for the memory left fails alone; the batch goes on.
    prepared.converted = false;
    prepared.bytes.clear();
    // shrink_to_fit returns the memory that clear() alone would keep, before the next document
    // asks for more.
    prepared.bytes.shrink_to_fit();
    prepared.members.clear();
    prepared.members.shrink_to_fit();
    prepared.error = kOutOfMemory;
  }
  // The time is taken on the failure paths too, so every PreparedText reports how long it took.
  prepared.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return prepared;
}

void ConvertFile(const std::string& path, OutputMode mode, bool toFile, std::ostream& out) {
  // Uses PrepareText's defaults: content order rearranged for PDF, default OCR settings, embedded
  // documents read.
  DeliverText(path, toFile, PrepareText(path, mode), out);
}

void DeliverText(const std::string& path, bool toFile, PreparedText prepared, std::ostream& out) {
  if (!prepared.converted) {
    out << "error in " << path << "\n";
    return;
  }
  // A container's text goes with the documents inside it (member_texts.h).
  std::string failures;
  // Failed members are gathered only for -f output, where they are printed after the "==>" line;
  // on standard output, nullptr is passed instead.
  if (!prepared.members.empty()) prepared.bytes = PlainTextWithMembers(prepared, toFile ? &failures : nullptr);
  const std::string& bytes = prepared.bytes;
  if (!toFile) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return;
  }
  const std::string target = OutputNameFor(path);
  std::string why;
  // The temporary file is registered with interruption::Temporaries(), so a signal during the
  // write removes it.
  if (!platform::WriteFileReplacing(target, bytes, why, &interruption::Temporaries())) {
    out << "error in " << path << ": cannot write " << target << " (" << why << ")\n";
    return;
  }
  out << path << " ==> " << target << "\n" << failures;
}

void PrintReasons(const std::string& path, const PreparedText& prepared, std::ostream& err) {
  if (!prepared.converted) err << "scrivo: " << path << ": " << (prepared.error.empty() ? "not converted" : prepared.error) << "\n";
  for (const std::string& warning : prepared.warnings) err << "scrivo: " << path << ": " << warning << "\n";
  // A member is reported under its own path ("archive.zip!/..."), not the container's.
  for (const PreparedText& member : prepared.members) PrintReasons(member.path, member, err);
}

bool ApplyOption(const std::string& arg, OutputSettings& settings) {
  // A lone "-" yields '\0' and changes nothing; "-sx" counts as -s; "--jobs=4" has '-' as its
  // second character and falls to the default case.
  const char option = arg.size() > 1 ? arg[1] : '\0';
  switch (option) {
    case '?':
    case 'h':
      return true;
    case 's':
    case 'e':
    case 'j':
    case 'u':
      // The enum's values are the option letters themselves, so the cast maps 'e' to kEuc.
      settings.mode = static_cast<OutputMode>(option);
      break;
    case 'f':
      settings.toFile = true;
      break;
    default:
      break;
  }
  return false;
}

bool RunMayLeaveSomethingBehind(const std::vector<std::string>& args) {
  OutputSettings settings;
  for (const std::string& arg : args) {
    // Every option on the line is applied regardless of position, so -f anywhere counts; the usage
    // request that ApplyOption returns is ignored here.
    if (!arg.empty() && arg[0] == '-') ApplyOption(arg, settings);
  }
  return settings.toFile || ReadRunSettings(args).isolate;
}

int JobsFromArguments(const std::vector<std::string>& args) {
  constexpr std::string_view kKey = "--jobs=";
  int jobs = 1;
  for (const std::string& arg : args) {
    // Every "--jobs=" argument is read, and the last readable one wins.
    if (!arg.starts_with(kKey)) continue;
    const std::string_view digits = std::string_view(arg).substr(kKey.size());
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // "--jobs=", "--jobs=4x" and "--jobs=-2" are all skipped, leaving the earlier value.
    if (ec != std::errc{} || end != digits.data() + digits.size() || value < 0) continue;
    // hardware_concurrency() can return 0, so max with 1 keeps jobs at least 1; for example,
    // "--jobs=0" on eight processors gives 8, and "--jobs=100" is cut to kMaxJobs (64).
    jobs = value == 0 ? static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) : value;
  }
  return std::min(jobs, kMaxJobs);
}

namespace {

// One document after another, wildcards expanded as they are reached: for
// command lines whose later documents depend on files written by earlier ones.
void RunInTurn(const std::vector<Argument>& args, DocumentPreparer& preparer, std::ostream* progressOut,
               std::ostream& out, bool verbose) {
  // The total is given as 0 because wildcards are expanded as they are reached, so the document
  // count is not known in advance.
  ProgressLine progress(progressOut, 0);
  OutputSettings settings;
  for (const auto& [arg, listed] : args) {
    // An argument read from a document list is always a path, even when it starts with '-'.
    if (!listed && !arg.empty() && arg[0] == '-') {
      if (ApplyOption(arg, settings)) out << kShortUsage;
      continue;
    }
    // The mode and -f as they stand now, so a later option affects only the paths after it.
    const auto [mode, toFile] = settings;
    const std::vector<std::string> paths =
        !listed && platform::HasWildcard(arg) ? platform::ExpandWildcard(arg) : std::vector<std::string>{arg};
    for (const std::string& path : paths) {
      PreparedText prepared = preparer.Prepare(path, mode);
      progress.Done(prepared.converted);
      if (verbose) PrintReasons(path, prepared, std::cerr);
      DeliverText(path, toFile, std::move(prepared), out);
      out.flush();
      // A failed stream ends the run, and RunCommandLine then returns 1.
      if (!out) return;
    }
  }
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream* progressOut) {
  if (args.empty()) {
    PrintUsage(out);
    return 1;
  }
  // Only RunSettings' error causes an exit with 1 before any document is read.
  const RunSettings settings = ReadRunSettings(args);
  if (!settings.error.empty()) {
    std::cerr << "scrivo: " << settings.error << "\n";
    return 1;
  }
  std::string error;
  const std::optional<std::vector<Argument>> arguments = ExpandFileLists(args, settings.nulSeparated, error);
  if (!arguments) {
    std::cerr << "scrivo: " << error << "\n";
    return 1;
  }
  const IsolationSettings isolation{settings.timeoutSeconds, settings.maxMemoryMb, settings.rawPdfOrder, {}, settings.ocr,
                                    settings.readEmbedded};
  // Pages read through OCR show on the progress line of the batch.
  ProgressLine* pageLine = nullptr;
  OcrSettings ocr = settings.ocr;
  // The callback captures `pageLine` by reference, so it sees the progress line set just before
  // RunBatch and cleared after it; outside the batch, it does nothing.
  ocr.pageProgress = [&pageLine](std::size_t done, std::size_t total) {
    if (pageLine) pageLine->Pages(done, total);
  };
  const PreparerFactory preparers =
      settings.isolate ? IsolatedPreparers(isolation) : InProcessPreparers(settings.rawPdfOrder, ocr, settings.readEmbedded);
  if (const std::optional<BatchPlan> plan = PlanBatch(*arguments, settings.json)) {
    const auto documents = static_cast<std::size_t>(
        std::count_if(plan->begin(), plan->end(), [](const BatchStep& step) { return !step.path.empty(); }));
    ProgressLine progress(progressOut, documents);
    pageLine = &progress;
    RunBatch(*plan, BatchRun{settings.jobs, settings.json, preparers, &progress, settings.verbose}, out);
    pageLine = nullptr;
  } else {
    // One preparer serves every document of the in-turn run.
    RunInTurn(*arguments, *preparers(), progressOut, out, settings.verbose);
  }
  // Conversion failures do not change the exit code; only a failed `out` does.
  return out ? 0 : 1;
}

}  // namespace scrivo
