/*
 * Runs one document's page jobs on a pool of threads. Each worker takes the next index under a
 * lock and makes that page's image while still holding it. It then waits for a process-wide engine
 * slot and runs the engine outside the lock. Results land at the job's own index, so they come
 * back in page order however the runs finish. A document deadline, when set, shortens each run's
 * limit and stops pages being prepared once it has passed.
 */
#include "converter/ocr/page_batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

namespace scrivo::ocr {
namespace {

using Clock = std::chrono::steady_clock;

// Engine runs of the whole process, so that documents read side by side do
// not each start --jobs engines.
class EngineSlots {
 public:
  static EngineSlots& Instance() {
    static EngineSlots slots;
    return slots;
  }
  // Waits for a free slot; the capacity is the largest ever asked for.
  void Acquire(int capacity) {
    std::unique_lock lock(mutex_);
    // Capacity only grows: a document asking for 4 after one asking for 2 raises it to 4 for
    // everyone, and a later 1 leaves it at 4.
    capacity_ = std::max(capacity_, std::max(capacity, 1));
    free_.wait(lock, [&] { return busy_ < capacity_; });
    ++busy_;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      --busy_;
    }
    free_.notify_one();
  }
  // True when no other run holds a slot.
  bool Alone() {
    std::lock_guard lock(mutex_);
    // Called while the caller holds its own slot, so busy_ of 1 means that run alone, and only
    // while the capacity is one.
    return busy_ <= 1 && capacity_ <= 1;
  }

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  int capacity_ = 1;
  int busy_ = 0;
};

class SlotHold {
 public:
  // Holds one slot for its scope and releases it on every exit, an exception from Recognise
  // included.
  explicit SlotHold(int capacity) { EngineSlots::Instance().Acquire(capacity); }
  ~SlotHold() { EngineSlots::Instance().Release(); }
  SlotHold(const SlotHold&) = delete;
  SlotHold& operator=(const SlotHold&) = delete;
};

}  // namespace

std::vector<PageText> RecognisePages(const OcrEngine& engine, std::vector<PageJob>& jobs, const OcrSettings& settings,
                                     const std::function<void(std::size_t, std::size_t)>& progress) {
  std::vector<PageText> results(jobs.size());
  if (jobs.empty()) return results;
  const auto start = Clock::now();
  const std::optional<Clock::time_point> deadline =
      settings.documentSeconds > 0 ? std::optional(start + std::chrono::seconds(settings.documentSeconds)) : std::nullopt;
  std::mutex mutex;  // the next job, its preparation and the progress
  std::size_t next = 0, done = 0;

  const auto work = [&] {
    for (;;) {
      std::size_t index;
      PageImage image;
      {
        std::lock_guard lock(mutex);
        if (next >= jobs.size()) return;
        index = next++;
        try {
          // Preparation runs under the batch lock, so makers never overlap and take jobs in order;
          // past the deadline a page is not prepared and its image stays empty.
          if (!deadline || Clock::now() < *deadline) image = jobs[index].prepare();
        } catch (const std::bad_alloc&) {
          image = PageImage{};
          image.why = "not read: out of memory";
        }
        jobs[index].prepare = nullptr;  // what it captured is not needed again
      }
      PageText& result = results[index];
      const std::string& label = jobs[index].label;
      std::chrono::milliseconds limit(std::chrono::seconds(settings.timeoutSeconds));
      bool documentLimit = false;  // the run ends with the document's time
      if (deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
        // A zero per-run limit, or less time left than that limit, hands the run the document's
        // remainder: with 60 s per run and 45 s left, the run gets 45 s and a timeout is reported
        // as the document's limit.
        documentLimit = limit.count() == 0 || left < limit;
        if (documentLimit) limit = left;
      }
      const std::string late =
          label + ": not read: the document's time limit of " + std::to_string(settings.documentSeconds) + " s was reached";
      if (deadline && limit.count() <= 0) {
        result.why = late;
      } else if (!image.why.empty()) {
        result.why = label + ": " + image.why;
      } else if (image.bytes.empty()) {
        result.read = true;
      } else {
        SlotHold slot(settings.jobs);
        EngineText text = engine.Recognise(image.bytes, limit, EngineSlots::Instance().Alone());
        result.read = text.ok;
        result.text = std::move(text.text);
        if (text.timedOut && documentLimit) {
          result.why = late;
        } else if (!text.why.empty()) {
          result.why = label + ": " + text.why;
        } else if (!image.note.empty()) {
          result.why = label + ": " + image.note;
        }
      }
      // Progress is called under the lock, so callbacks never overlap.
      std::lock_guard lock(mutex);
      ++done;
      if (progress) progress(done, jobs.size());
      if (settings.pageProgress) settings.pageProgress(done, jobs.size());
    }
  };
  // The calling thread is one of the workers, so jobs=4 with 10 pages starts three helpers, and
  // there are never more threads than pages.
  const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(std::max(settings.jobs, 1)), jobs.size());
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
  return results;
}

}  // namespace scrivo::ocr
