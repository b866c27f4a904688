#include "converter/main/parallel_batch.h"

#include <iostream>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "converter/main/json_record.h"
#include "platform/files/wildcard.h"

namespace scrivo {
namespace {

std::string Canonical(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

// Whether a wildcard argument would match a file an earlier -f step writes.
bool PatternMatchesAny(const std::string& pattern, const std::set<std::string>& targets) {
  const std::filesystem::path p(pattern);
  const std::string dir = Canonical(p.has_parent_path() ? p.parent_path().string() : ".");
  const std::string mask = p.filename().string();
  for (const std::string& target : targets) {
    const std::filesystem::path t(target);
    if (t.parent_path().string() == dir && platform::MatchesMask(t.filename().string(), mask)) return true;
  }
  return false;
}

}  // namespace

std::optional<BatchPlan> PlanBatch(const std::vector<std::string>& args) {
  std::vector<Argument> arguments;
  arguments.reserve(args.size());
  for (const std::string& arg : args) arguments.push_back({arg, false});
  return PlanBatch(arguments, false);
}

std::optional<BatchPlan> PlanBatch(const std::vector<Argument>& args, bool json) {
  BatchPlan plan;
  std::set<std::string> targets;  // files written by the steps so far
  OutputSettings settings;
  auto addDocument = [&](const std::string& path) {
    if (!targets.empty() && targets.contains(Canonical(path))) return false;
    if (json) plan.push_back({{}, path, OutputMode::kUtf8, false});
    else plan.push_back({{}, path, settings.mode, settings.toFile});
    if (settings.toFile && !json) targets.insert(Canonical(OutputNameFor(path)));
    return true;
  };
  for (const auto& [arg, listed] : args) {
    if (!listed && !arg.empty() && arg[0] == '-') {
      if (ApplyOption(arg, settings) && !json) plan.push_back({kShortUsage, {}, settings.mode, settings.toFile});
      continue;
    }
    if (listed || !platform::HasWildcard(arg)) {
      if (!addDocument(arg)) return std::nullopt;
      continue;
    }
    if (PatternMatchesAny(arg, targets)) return std::nullopt;
    for (const std::string& path : platform::ExpandWildcard(arg)) {
      if (!addDocument(path)) return std::nullopt;
    }
  }
  return plan;
}

void RunBatch(const BatchPlan& plan, const BatchRun& run, std::ostream& out) {
  const std::size_t n = plan.size();
  const std::size_t workers = static_cast<std::size_t>(std::max(run.jobs, 1));
  const PreparerFactory preparers = run.preparers ? run.preparers : InProcessPreparers(false);
  // Workers may run ahead of the writer so that a slow document does not hold
  // the others back, but only so far: up to kAhead steps, and while the texts
  // waiting for their turn stay under kWaitingBytes (one step per worker is
  // always allowed, so the batch always moves).
  constexpr std::size_t kAhead = 64;
  constexpr std::size_t kWaitingBytes = std::size_t{64} << 20;
  // Only the steps done but not yet written: a list of millions costs no more.
  std::unordered_map<std::size_t, PreparedText> ready;
  std::mutex mutex;
  std::condition_variable readyChanged, roomChanged;
  std::size_t next = 0;     // the next step a worker takes
  std::size_t written = 0;  // steps already written out
  std::size_t waitingBytes = 0;

  auto mayTake = [&] {
    return next >= n || next < written + workers || (next < written + kAhead && waitingBytes < kWaitingBytes);
  };
  auto work = [&] {
    const std::unique_ptr<DocumentPreparer> preparer = preparers();
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock lock(mutex);
        roomChanged.wait(lock, mayTake);
        if (next >= n) return;
        i = next++;
      }
      PreparedText text;
      if (!plan[i].path.empty()) text = preparer->Prepare(plan[i].path, plan[i].mode);
      {
        std::lock_guard lock(mutex);
        waitingBytes += TextBytes(text);
        ready.emplace(i, std::move(text));
      }
      readyChanged.notify_all();
    }
  };
  std::vector<std::jthread> threads;
  if (n == 1) {
    work();  // one document: a thread would cost more than a small document takes
  } else {
    for (std::size_t j = 0; j < workers && j < n; ++j) threads.emplace_back(work);
  }

  for (std::size_t i = 0; i < n; ++i) {
    PreparedText text;
    {
      std::unique_lock lock(mutex);
      readyChanged.wait(lock, [&] { return ready.contains(i); });
      const auto found = ready.find(i);
      text = std::move(found->second);
      ready.erase(found);
    }
    const std::size_t size = TextBytes(text);
    const BatchStep& step = plan[i];
    if (step.path.empty()) {
      out << step.literal;
    } else {
      if (run.progress) run.progress->Done(text.converted);
      if (run.verbose) PrintReasons(step.path, text, std::cerr);
      if (run.json) {
        WriteJsonRecord(out, step.path, text);
      } else {
        DeliverText(step.path, step.toFile, std::move(text), out);
      }
    }
    out.flush();
    const bool failed = !out;
    {
      std::lock_guard lock(mutex);
      written = i + 1;
      waitingBytes -= size;
      if (failed) next = n;  // nothing more can be written: take no more steps
    }
    roomChanged.notify_all();
    if (failed) break;
  }
}

}  // namespace scrivo
