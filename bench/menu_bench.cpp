// Drawing the menu of the largest signature list, from the keypress that
// leads to it to the screen sent to the terminal: on a terminal console that
// writes to /dev/null, and on the in-memory console alone. The reply is an
// Enter already typed, so each round ends as soon as the menu is shown.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/screen_context.h"
#include "picker/menu.h"
#include "picker/signature_list.h"
#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_modes.h"
#include "support/memory_console.h"
#include "support/test_keys.h"
#include "support/test_process.h"
#include "support/typed_keyboard.h"

namespace kestrune {
namespace {

constexpr int LARGEST_COUNT = 32767;

/// The table the largest list file gives: "Signature number N" entries.
SignatureTable largestTable() {
  SignatureTable table;
  table.count = LARGEST_COUNT;
  if (!table.descriptions.create(LARGEST_COUNT + 1) || !table.paths.create(LARGEST_COUNT + 1))
    std::abort();
  for (int i = 1; i <= LARGEST_COUNT; ++i) {
    const auto index = static_cast<std::size_t>(i);
    table.descriptions.assign(index, "Signature number " + std::to_string(i));
    table.paths.assign(index, std::to_string(i) + ".sig");
  }
  return table;
}

/// Draws the menu of `table` on `console` and takes the typed reply.
std::int16_t showMenu(platform::Console& console, const SignatureTable& table) {
  testing::TestProcess process;
  Failures failures(process);
  ScreenContext screen(console, failures);
  return selectSignature(screen, table);
}

void BM_MenuOnATerminal(benchmark::State& state) {
  const SignatureTable table = largestTable();
  const int screen = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  platform::TerminalRequests requests;
  for (auto _ : state) {
    state.PauseTiming();
    const testing::TypedKeyboard keyboard("\r");
    platform::TerminalConsole console({screen, keyboard.fd(), true}, requests, [] {});
    state.ResumeTiming();
    benchmark::DoNotOptimize(showMenu(console, table));
  }
  ::close(screen);
}
BENCHMARK(BM_MenuOnATerminal)->Unit(benchmark::kMillisecond);

void BM_MenuInMemory(benchmark::State& state) {
  const SignatureTable table = largestTable();
  for (auto _ : state) {
    state.PauseTiming();
    platform::MemoryConsole console(80, 25);
    console.pushInput(testing::keyDown('\r', 0x1C));
    state.ResumeTiming();
    benchmark::DoNotOptimize(showMenu(console, table));
  }
}
BENCHMARK(BM_MenuInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune

BENCHMARK_MAIN();
