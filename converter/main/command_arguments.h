// The long options of scrivo's command line (--jobs, --json, --isolate, ...),
// which hold for the whole run wherever they stand, and the document lists
// that --files-from names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "converter/core/ocr_settings.h"

namespace scrivo {

struct RunSettings {
  int jobs = 1;
  bool json = false;        // one JSON record per document (UTF-8 text)
  bool isolate = false;     // documents converted in worker processes
  bool nulSeparated = false;  // --files-from lists are NUL-separated
  bool rawPdfOrder = false;   // PDF text in content-stream order
  bool readEmbedded = true;   // false (--no-embedded): the documents' own text only
  bool verbose = false;       // every failure's and warning's reason on standard error
  int timeoutSeconds = 60;    // per document, with --isolate; 0 = none
  int maxMemoryMb = 2048;     // per worker, with --isolate; 0 = none
  OcrSettings ocr;            // --ocr, --ocr-lang, --ocr-engine; its jobs and time limit from the above
  std::string error;          // an option whose value cannot be used
};

// The long options of a command line; unreadable values keep the default.
RunSettings ReadRunSettings(const std::vector<std::string>& args);

// An argument of the command line; a name read from a --files-from list is a
// document whatever its spelling (no option, no wildcard).
struct Argument {
  std::string text;
  bool listed = false;
};

// The arguments with every --files-from=FILE ("-" for standard input)
// replaced by the names it lists, one per line (a trailing CR dropped, empty
// lines skipped) or NUL-separated. nullopt with `error` when a list cannot be
// read.
std::optional<std::vector<Argument>> ExpandFileLists(const std::vector<std::string>& args, bool nulSeparated,
                                                     std::string& error);

// Splits the contents of a document list.
std::vector<std::string> SplitFileList(std::string_view contents, bool nulSeparated);

}  // namespace scrivo
