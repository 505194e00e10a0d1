// runProcess: runs a program with an argument vector (never through a shell) and collects
// its standard output, with a deadline.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "toolkit/result.h"

namespace zendra::service {

struct ProcessOutput {
  int exitCode = -1;
  std::string standardOutput;
};

// Starts argv[0] (looked up in PATH) with `argv`, standard input and error on /dev/null, and
// reads its standard output until it ends. Fails when the program cannot be started, writes
// more than `maxOutput` bytes, or outlives `timeout` (it is then killed).
Result<ProcessOutput, std::string> runProcess(const std::vector<std::string>& argv,
                                              std::chrono::milliseconds timeout,
                                              size_t maxOutput = 4 * 1024 * 1024);

}  // namespace zendra::service
