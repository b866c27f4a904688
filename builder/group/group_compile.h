// COMPILE of one group, without a window: the checks before it, the previous
// compiled book set aside while the book compiler runs, the compiler's result
// judged, the previous book put back (on failure) or discarded (on success),
// and, once the page has recorded the compile, the bound books deleted. Every
// rename is checked: one that fails is reported and whatever the user had
// stays on disk. The page shows the messages in the order given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "builder/app/polled_process.h"
#include "builder/group/file_record_list.h"

namespace libravo {

struct CompileJob {
  std::string workDir;     // W, ending with '/'
  std::string programDir;  // M, where the compiler is looked for first
  int groupNumber = 1;     // 1..8
  std::string groupDir;    // W/GROUP<n>/
  int bookCount = 0;
  std::uint64_t totalSize = 0;  // bytes of the listed books
  std::uint64_t maxSize = 0;    // the MAX SIZE limit in bytes
  bool compiled = false;        // the group holds the book of an earlier COMPILE
  int calibration = 10;
};

enum class CompileEnd {
  Refused,   // stopped by a check before anything in the staging folder was touched
  Failed,    // no new compiled book: the group keeps what it had (see the messages)
  Compiled,  // a new compiled book is in the staging folder
};

struct CompileResult {
  CompileEnd end = CompileEnd::Refused;
  // W/iso/GROUP<n>/ once it has been looked at; empty when it is no real folder.
  std::optional<std::string> isoGroupDir;
  // The previous compiled book is gone (replaced by the new one, or removed as
  // it could not be kept): the group's compiled state and list go with it.
  bool previousGone = false;
  int calibration = 10;  // recalibrated after a compile, as given otherwise
  std::vector<std::string> messages;
};

inline constexpr const char* kCompileCompleted = "Compile completed!";

class GroupCompile {
 public:
  // Runs the compiler as RunPolled does, calling `onPoll` after every poll.
  using Runner =
      std::function<PolledRun(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workDir, const std::function<void()>& onPoll)>;
  // Renames `from` to `to`; the error when it fails.
  using Renamer = std::function<std::error_code(const std::string& from, const std::string& to)>;

  struct Progress {
    std::function<void(std::uint64_t expectedPolls)> started;  // the compiler is about to run
    std::function<void()> polled;                              // one more poll of the compiler
  };

  explicit GroupCompile(CompileJob job);
  GroupCompile(CompileJob job, Runner run, Renamer rename);

  CompileResult Run(const Progress& progress = {});

  // Deletes the books that were bound ("Compile Clears List"), last first,
  // only inside the group folder and never through a link.
  void RemoveBooks(const CFileRecordList& books) const;

 private:
  std::optional<std::string> SetAside(const std::string& compiled, std::string& why) const;
  // Undoes the set-aside (or removes what the compiler left) after a failure.
  void Restore(const std::optional<std::string>& kept, const std::string& isoGroupDir,
               std::vector<std::string>& messages) const;

  CompileJob job_;
  Runner run_;
  Renamer rename_;
};

}  // namespace libravo
