#include <iostream>
#include <string>
#include <vector>

#include "converter/main/driver.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = scrivo::RunCommandLine(args, std::cout);
  std::cout.flush();
  return code;
}
