// A whole run with the largest signature list, on in-memory consoles of two
// heights: the cost of a menu row must not grow with the buffer's height.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/start_up.h"
#include "platform/memory_console.h"
#include "platform/posix/posix_file_system.h"

namespace kestrune {
namespace {

constexpr int LARGEST_COUNT = 32767;

class AbortingProcess final : public platform::Process {
 public:
  [[noreturn]] void exitProcess(int) override { std::abort(); }
};

/// A directory holding a list of 32,767 entries, current while it lives.
class LargestList {
 public:
  LargestList() : previous_(std::filesystem::current_path()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestrune-bench-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
    std::ofstream list("kest.cfg", std::ios::binary);
    list << LARGEST_COUNT << "\r\n";
    for (int i = 1; i <= LARGEST_COUNT; ++i)
      list << "Signature number " << i << "\r\n" << i << ".sig\r\n";
  }
  ~LargestList() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

void pressEnter(platform::MemoryConsole& console) {
  platform::InputRecord press;
  press.key = {true, 1, 0, 0x1C, '\r', 0};
  console.pushInput(press);
}

void BM_WholeRunWithTheLargestMenu(benchmark::State& state) {
  const LargestList list;
  const auto height = static_cast<int>(state.range(0));
  platform::PosixFileSystem files;
  AbortingProcess process;
  for (auto _ : state) {
    platform::MemoryConsole console(80, height);
    pressEnter(console);  // leaves the continue prompt
    pressEnter(console);  // an empty reply: abort
    platform::Services services{console, files, process, "kestrune target.txt"};
    benchmark::DoNotOptimize(runProgram(services));
  }
  state.counters["rows"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * LARGEST_COUNT, benchmark::Counter::kIsRate |
                                                                   benchmark::Counter::kInvert);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_WholeRunWithTheLargestMenu)->Arg(25)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune

BENCHMARK_MAIN();
