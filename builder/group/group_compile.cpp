#include "builder/group/group_compile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "builder/app/program_search.h"
#include "builder/app/work_layout.h"
#include "builder/group/group_folders.h"
#include "builder/group/group_rules.h"
#include "platform/files/safe_files.h"

namespace libravo {
namespace {

PolledRun RunCompiler(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workDir, const std::function<void()>& onPoll) {
  return RunPolled(program, arguments, workDir, onPoll);
}

std::error_code RenameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return {errno, std::generic_category()};
}

}  // namespace

GroupCompile::GroupCompile(CompileJob job)
    : GroupCompile(std::move(job), RunCompiler, RenameFile) {}

GroupCompile::GroupCompile(CompileJob job, Runner run, Renamer rename)
    : job_(std::move(job)), run_(std::move(run)), rename_(std::move(rename)) {}

std::optional<std::string> GroupCompile::SetAside(const std::string& compiled,
                                                  std::string& why) const {
  // A fresh name in the same folder, so the rename neither crosses file
  // systems nor replaces anything but the placeholder made here.
  std::string name = compiled + ".kept.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  ::close(fd);
  if (const std::error_code error = rename_(compiled, name)) {
    why = error.message();
    ::unlink(name.c_str());
    return std::nullopt;
  }
  return name;
}

void GroupCompile::Restore(const std::optional<std::string>& kept, const std::string& isoGroupDir,
                           std::vector<std::string>& messages) const {
  if (!kept) {
    RemoveCompiledBook(job_.workDir, isoGroupDir);
    return;
  }
  // The rename replaces whatever the compiler left there, a file or a link.
  const std::string compiled = isoGroupDir + kCompiledBookName;
  if (const std::error_code error = rename_(*kept, compiled)) {
    // What the compiler left is no compiled book: it never stands in for the kept one.
    RemoveCompiledBook(job_.workDir, isoGroupDir);
    messages.push_back("The previous compiled book could not be put back as " + compiled + " (" +
                       error.message() + "); it is kept as " + *kept + ".");
  }
}

CompileResult GroupCompile::Run(const Progress& progress) {
  CompileResult result;
  result.calibration = job_.calibration;
  const auto stop = [&result](std::string message) {
    result.messages.push_back(std::move(message));
    return result;
  };

  // A group folder replaced by a link is neither bound nor cleared.
  const platform::FolderCheck group = CheckGroupFolder(job_.workDir, job_.groupDir);
  if (group.state == platform::FolderState::Link) return stop(LinkedFolderMessage(group.path));
  if (job_.bookCount == 0) return result;
  if (job_.totalSize > job_.maxSize) return stop(kMaxSizeMessage);

  // The compiler writes into iso/GROUP<n>/: only into a real folder (made
  // again when it is missing), never into the target of a link at iso or there.
  const std::string stagingBelow = "iso/GROUP" + std::to_string(job_.groupNumber);
  const platform::FolderCheck staging = platform::MakeFolderBelow(job_.workDir, stagingBelow);
  if (staging.state != platform::FolderState::Folder) {
    result.isoGroupDir = std::string();
    return stop(staging.state == platform::FolderState::Link ? LinkedFolderMessage(staging.path)
                                                             : "ISO Directory creation failed");
  }
  const std::string isoGroupDir = job_.workDir + stagingBelow + "/";
  const std::string compiled = isoGroupDir + kCompiledBookName;
  result.isoGroupDir = isoGroupDir;
  result.end = CompileEnd::Failed;

  // The previous compiled book is set aside, not deleted, until the new one is
  // made: a compile that fails leaves the group as it was.
  std::optional<std::string> kept;
  struct stat st {};
  if (::lstat(compiled.c_str(), &st) == 0) {
    if (job_.compiled && S_ISREG(st.st_mode)) {
      std::string why;
      kept = SetAside(compiled, why);
      if (!kept) {
        return stop("Compile failed: the previous compiled book could not be set aside (" + why +
                    "). The books were kept.");
      }
    } else {
      // No book of this group's compile (a link, or one left by another run):
      // it goes, and the compiled state it stood for with it.
      RemoveCompiledBook(job_.workDir, isoGroupDir);
      result.previousGone = job_.compiled;
    }
  }
  const auto giveUp = [&](std::string message) {
    result.messages.push_back(std::move(message));
    Restore(kept, isoGroupDir, result.messages);
    return result;
  };

  if (CheckCompile(job_.maxSize, job_.totalSize, FreeSpaceK(job_.groupDir)) ==
      CompileCheck::ExceedsFreeSpace)
    return giveUp("This operation would exceed the available free space on HD!");
  const std::optional<std::string> compiler = FindProgram(kBookCompilerName, job_.programDir);
  if (!compiler) return giveUp("CreateProcess failed.");
  const std::uint64_t expected = ExpectedPolls(job_.totalSize, job_.calibration);
  if (progress.started) progress.started(expected);
  const std::function<void()> onPoll = progress.polled ? progress.polled : [] {};
  const PolledRun run =
      run_(*compiler, BindryArguments(job_.groupDir, isoGroupDir), job_.workDir, onPoll);
  if (!run.started) return giveUp("CreateProcess failed.");
  // A compiler that fails, is killed or leaves no compiled book has compiled
  // nothing: no book is deleted, no list is written.
  const CompileOutcome outcome = JudgeCompile(run.crashed, run.exitCode, compiled);
  if (outcome != CompileOutcome::Compiled) return giveUp(CompileFailureMessage(outcome));

  if (kept) {
    // The new book replaces the previous compile.
    if (::unlink(kept->c_str()) != 0) {
      result.messages.push_back("The previous compiled book could not be removed (" +
                                std::string(std::strerror(errno)) + "): " + *kept + ".");
    }
    result.previousGone = true;
  }
  result.calibration = Recalibrate(job_.calibration, static_cast<std::uint64_t>(run.polls),
                                   expected, job_.totalSize);
  result.end = CompileEnd::Compiled;
  return result;
}

void GroupCompile::RemoveBooks(const CFileRecordList& books) const {
  for (std::size_t i = books.size(); i-- > 0;)
    RemoveBook(job_.workDir, job_.groupDir, books[i].path);
}

}  // namespace libravo
