// A process for tests, fuzz targets and benchmarks: its end is trapped, and
// its pauses take no time.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace kestrune::testing {

/// Thrown by TestProcess where the real process would end.
struct ProcessExited {
  int exitCode;
};

/// Ends by throwing, keeps what it is told to write to standard error at
/// the end in `standardError`, and pauses without waiting: each pause is only added
/// up and handed to `onSleep`, where a test can change the world the way
/// time passing would (another program letting go of a file).
class TestProcess final : public platform::Process {
 public:
  [[noreturn]] void exitProcess(int exitCode) override { throw ProcessExited{exitCode}; }
  [[noreturn]] void exitProcessTelling(int exitCode, std::string_view lines) override {
    standardError += lines;
    throw ProcessExited{exitCode};
  }
  void sleep(std::chrono::milliseconds duration) override {
    ++pauses;
    slept += duration;
    if (onSleep) onSleep(duration);
  }

  std::string standardError;
  int pauses = 0;
  std::chrono::milliseconds slept{0};
  std::function<void(std::chrono::milliseconds)> onSleep;
};

}  // namespace kestrune::testing
