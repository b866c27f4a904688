#include <iostream>
#include <string>
#include <vector>

#include "converter/main/driver.h"
#include "packaging/version.h"

int main(int argc, char** argv) {
  // Only as the first argument: later, the command line ignores it as ever.
  if (argc > 1 && std::string(argv[1]) == "--version") {
    std::cout << "scrivo " << scrivo_toolkit::kVersion << '\n' << std::flush;
    return 0;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = scrivo::RunCommandLine(args, std::cout);
  std::cout.flush();
  return code;
}
