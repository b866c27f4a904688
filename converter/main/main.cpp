#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "converter/main/command_arguments.h"
#include "converter/main/driver.h"
#include "converter/main/interruption.h"
#include "converter/main/isolated_worker.h"
#include "converter/main/output_stream.h"
#include "packaging/version.h"

int main(int argc, char** argv) {
  // Only as the first argument: later, the command line ignores it as ever.
  if (argc > 1 && std::string(argv[1]) == "--version") {
    std::cout << "scrivo " << scrivo_toolkit::kVersion << '\n' << std::flush;
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == scrivo::kWorkerModeArgument) {
    return scrivo::RunWorker(std::vector<std::string>(argv + 2, argv + argc));
  }
  // A reader that closes the pipe early is a write error to report, not a
  // signal that ends the program without a word.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Before any thread starts: SIGINT and SIGTERM end the workers and remove
  // a -f write's temporary file first. A run with nothing to clean up is
  // spared the waiting thread, whose start costs more than a small document.
  if (scrivo::RunMayLeaveSomethingBehind(args)) {
    scrivo::interruption::Install();
  } else {
    scrivo::interruption::ExitOnSignals();
  }
  scrivo::DescriptorOutputBuffer buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  int code = scrivo::RunCommandLine(args, out, ::isatty(STDERR_FILENO) ? &std::cerr : nullptr);
  out.flush();
  if (buffer.Error() != 0) {
    std::cerr << "scrivo: cannot write standard output: " << std::strerror(buffer.Error());
    // JSON Lines are read a line at a time: only whole records stay.
    if (scrivo::ReadRunSettings(args).json && buffer.CutBackToLastFlush()) {
      std::cerr << "; the output was cut back to its last whole record";
    }
    std::cerr << '\n';
    code = 1;
  }
  return code;
}
