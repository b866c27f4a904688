/*
 * Runs an outside program with QProcess, with null devices for all three streams, and waits for it
 * in timed steps, counting them.
 */
#include "builder/app/polled_process.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace libravo {

PolledRun RunPolled(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& workDir, const std::function<void()>& onPoll,
                    int pollMs) {
  QProcess process;
  QStringList args;
  for (const auto& a : arguments) args << QFile::decodeName(QByteArray::fromStdString(a));
  process.setProgram(QFile::decodeName(QByteArray::fromStdString(program)));
  process.setArguments(args);
  process.setWorkingDirectory(QFile::decodeName(QByteArray::fromStdString(workDir)));
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(QIODevice::ReadOnly);
  PolledRun run;
  // Waits with no time limit; a program that cannot start returns with every field at its default.
  if (!process.waitForStarted(-1)) return run;
  run.started = true;
  while (!process.waitForFinished(pollMs)) {
    if (process.state() == QProcess::NotRunning) break;  // ended between polls
    // Example: with pollMs 500, a program ending after 1.2 s times out at 0.5 s and 1.0 s, so
    // polls is 2.
    ++run.polls;
    if (onPoll) onPoll();
  }
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  // The exit code is read only after a normal exit; a crash reports 0.
  run.exitCode = run.crashed ? 0 : process.exitCode();
  run.exitedCleanly = !run.crashed && run.exitCode == 0;
  return run;
}

}  // namespace libravo
