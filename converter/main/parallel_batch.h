// A command line with several documents converted at once (--jobs=N): the
// arguments become a plan first (options applied, wildcards expanded, usage
// lines), worker threads read and re-encode the documents, and one thread
// writes everything in argument order, each document's output whole.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "converter/main/command_arguments.h"
#include "converter/main/document_preparer.h"
#include "converter/main/driver.h"
#include "converter/main/progress_line.h"

namespace scrivo {

struct BatchStep {
  std::string literal;  // printed as it stands (a usage line) when `path` is empty
  std::string path;
  OutputMode mode = OutputMode::kShiftJis;
  bool toFile = false;
};
using BatchPlan = std::vector<BatchStep>;

// The plan of a command line, or nullopt when one document depends on the
// output of an earlier one (-f writes a file a later argument reads or a later
// wildcard would match): such a line must run one document at a time.
std::optional<BatchPlan> PlanBatch(const std::vector<std::string>& args);
// The same for arguments that may come from document lists. With `json` every
// document's text is UTF-8, no file is written and no usage line printed.
std::optional<BatchPlan> PlanBatch(const std::vector<Argument>& args, bool json);

struct BatchRun {
  int jobs = 1;
  bool json = false;          // JSON Lines records instead of texts and lines
  PreparerFactory preparers;  // empty: in this process
  ProgressLine* progress = nullptr;
  bool verbose = false;       // each document's reasons on standard error
};

// Runs the plan with `run.jobs` worker threads. Workers run ahead of a slow
// document by a bounded number of steps and bytes of waiting text. The run
// stops early when `out` fails.
void RunBatch(const BatchPlan& plan, const BatchRun& run, std::ostream& out);
inline void RunBatch(const BatchPlan& plan, int jobs, std::ostream& out) {
  BatchRun run;
  run.jobs = jobs;
  RunBatch(plan, run, out);
}

}  // namespace scrivo
