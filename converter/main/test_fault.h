// Faults on demand for the tests of worker isolation: in test builds only
// (SCRIVO_TEST_FAULTS defined at compile time), the environment variable
// SCRIVO_TEST_FAULTS="crash=NAME,hang=NAME,oom=NAME" makes the conversion of
// a document whose file name contains NAME crash (signal 11), hang, or run
// out of memory, and "stall-write=NAME" stops a -f write for good once its
// temporary file, whose path contains NAME, exists. Release builds compile it
// to nothing.
#pragma once

#include <string>

namespace scrivo {

void ApplyTestFault(const std::string& path);
void ApplyWriteFault(const std::string& temporaryPath);

}  // namespace scrivo
