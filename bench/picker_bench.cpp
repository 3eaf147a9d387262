// A whole run with the largest signature list, on in-memory consoles of two
// heights: the cost of a menu row must not grow with the buffer's height.
// And a whole run on a terminal console that appends a long signature, with
// the file system alone and behind the repaint that comes before every file
// call: that repaint finds nothing changed and must cost nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "frame/start_up.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/repainting_file_system.h"
#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_modes.h"
#include "support/memory_console.h"
#include "support/temp_directory.h"
#include "support/test_keys.h"
#include "support/test_process.h"
#include "support/typed_keyboard.h"

namespace kestrune {
namespace {

constexpr int LARGEST_COUNT = 32767;
constexpr int LONG_SIGNATURE_LINES = 100000;

/// A fresh directory, current while it lives.
class BenchDirectory {
 private:
  testing::TempDirectory directory_;
  testing::CurrentDirectory current_{directory_.path()};
};

/// A list of 32,767 entries.
class LargestList {
 public:
  LargestList() {
    std::ofstream list("kest.cfg", std::ios::binary);
    list << LARGEST_COUNT << "\r\n";
    for (int i = 1; i <= LARGEST_COUNT; ++i)
      list << "Signature number " << i << "\r\n" << i << ".sig\r\n";
  }

 private:
  BenchDirectory directory_;
};

/// A list of one entry whose signature is LONG_SIGNATURE_LINES lines long.
class LongSignature {
 public:
  LongSignature() {
    std::ofstream("kest.cfg", std::ios::binary) << "1\r\nLong\r\nlong.sig\r\n";
    std::ofstream signature("long.sig", std::ios::binary);
    for (int i = 1; i <= LONG_SIGNATURE_LINES; ++i)
      signature << "Line " << i << " of a long signature\r\n";
  }

 private:
  BenchDirectory directory_;
};

void pressEnter(platform::MemoryConsole& console) {
  console.pushInput(testing::keyDown('\r', 0x1C));
}

void BM_WholeRunWithTheLargestMenu(benchmark::State& state) {
  const LargestList list;
  const auto height = static_cast<int>(state.range(0));
  platform::PosixFileSystem files;
  testing::TestProcess process;
  for (auto _ : state) {
    platform::MemoryConsole console(80, height);
    pressEnter(console);  // leaves the continue prompt
    pressEnter(console);  // an empty reply: abort
    platform::Services services{console, files, process, "kestrune target.txt"};
    benchmark::DoNotOptimize(runProgram(services));
  }
  state.counters["rows"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * LARGEST_COUNT,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_WholeRunWithTheLargestMenu)->Arg(25)->Arg(300)->Unit(benchmark::kMillisecond);

// Arg 0: the file system alone; 1: behind the repaint before every call.
void BM_WholeRunOnATerminalAppendingALongSignature(benchmark::State& state) {
  const LongSignature signature;
  const bool repainting = state.range(0) != 0;
  const int screen = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  platform::PosixFileSystem posixFiles;
  testing::TestProcess process;
  platform::TerminalRequests requests;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove("target.txt");
    const testing::TypedKeyboard keyboard("\r1\r");  // on to the menu, then entry 1
    state.ResumeTiming();
    platform::TerminalConsole console({screen, keyboard.fd(), true}, requests, [] {});
    platform::RepaintingFileSystem repaintingFiles(posixFiles, console);
    platform::FileSystem& files =
        repainting ? static_cast<platform::FileSystem&>(repaintingFiles) : posixFiles;
    platform::Services services{console, files, process, "kestrune target.txt"};
    benchmark::DoNotOptimize(runProgram(services));
  }
  ::close(screen);
  state.counters["lines"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * LONG_SIGNATURE_LINES,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeRunOnATerminalAppendingALongSignature)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune

BENCHMARK_MAIN();
