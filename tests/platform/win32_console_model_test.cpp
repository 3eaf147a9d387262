// Windows only: the in-memory console checked against a real console. Each
// screen script runs step by step through the print engine twice: on the
// in-memory console, and on a console screen buffer of the test's own
// (CreateConsoleScreenBuffer) read back with ReadConsoleOutputA. After every
// step every cell, every attribute and the cursor must agree. Needs a
// console: without one the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/screen_scripts.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/windows_api.h"
#include "support/memory_console.h"
#include "support/test_process.h"

namespace kestrune::testing {
namespace {

using platform::CharCell;
using platform::Coord;
using platform::win32::OwnedHandle;

constexpr DWORD READ_WRITE = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE;
// ReadConsoleOutputA takes no more than 64 KiB of cells at once.
constexpr int ROWS_PER_READ = 100;

/// The screen operations on a given console.
struct ScreenRun {
  explicit ScreenRun(platform::Console& console) : screen(console, failures) {}
  TestProcess process;
  Failures failures{process};
  ScreenContext screen;
};

/// A real console screen buffer of the script's size, blank in 0x07, with
/// the cursor in the top-left cell and a window of the script's rows.
class RealScreen {
 public:
  explicit RealScreen(const ScreenGeometry& g) : width_(g.width), height_(g.height) {
    handle_ = OwnedHandle(::CreateConsoleScreenBuffer(READ_WRITE, SHARE_ALL, nullptr,
                                                      CONSOLE_TEXTMODE_BUFFER, nullptr));
    if (!handle_.valid()) return;
    const auto width = static_cast<SHORT>(g.width);
    const auto height = static_cast<SHORT>(g.height);
    // The window must fit the buffer before the buffer can shrink.
    const SMALL_RECT tiny{0, 0, 0, 0};
    ::SetConsoleWindowInfo(handle_.get(), TRUE, &tiny);
    ::SetConsoleScreenBufferSize(handle_.get(), COORD{width, height});
    const SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1),
                            static_cast<SHORT>(g.windowHeight - 1)};
    ::SetConsoleWindowInfo(handle_.get(), TRUE, &window);
    DWORD written = 0;
    const auto cells = static_cast<DWORD>(g.width * g.height);
    ::FillConsoleOutputCharacterA(handle_.get(), ' ', cells, COORD{0, 0}, &written);
    ::FillConsoleOutputAttribute(handle_.get(), 0x07, cells, COORD{0, 0}, &written);
    ::SetConsoleTextAttribute(handle_.get(), 0x07);
    ::SetConsoleCursorPosition(handle_.get(), COORD{0, 0});
    console_.emplace(platform::Win32ConsoleHandles{handle_.get(), nullptr, handle_.get()});
  }

  bool valid() const { return console_.has_value(); }
  platform::Win32Console& console() { return *console_; }

  /// Every cell, row by row.
  std::vector<CharCell> cells() const {
    std::vector<CHAR_INFO> raw(static_cast<std::size_t>(width_ * height_));
    for (int top = 0; top < height_; top += ROWS_PER_READ) {
      const int rows = std::min(ROWS_PER_READ, height_ - top);
      SMALL_RECT region{0, static_cast<SHORT>(top), static_cast<SHORT>(width_ - 1),
                        static_cast<SHORT>(top + rows - 1)};
      ::ReadConsoleOutputA(handle_.get(), raw.data() + top * width_,
                           COORD{static_cast<SHORT>(width_), static_cast<SHORT>(rows)}, COORD{0, 0},
                           &region);
    }
    std::vector<CharCell> result;
    for (const CHAR_INFO& info : raw)
      result.push_back({static_cast<std::uint8_t>(info.Char.AsciiChar), info.Attributes});
    return result;
  }

  Coord cursor() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(handle_.get(), &info);
    return {info.dwCursorPosition.X, info.dwCursorPosition.Y};
  }

  /// Width, height and window rows as the console took them.
  ScreenGeometry geometry() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(handle_.get(), &info);
    return {info.dwSize.X, info.dwSize.Y, info.srWindow.Bottom - info.srWindow.Top + 1};
  }

 private:
  int width_;
  int height_;
  OwnedHandle handle_;
  std::optional<platform::Win32Console> console_;
};

std::vector<CharCell> cellsOf(const platform::MemoryConsole& console) {
  std::vector<CharCell> cells;
  for (int y = 0; y < console.height(); ++y)
    for (int x = 0; x < console.width(); ++x) cells.push_back(console.cell(x, y));
  return cells;
}

std::string hex(unsigned value) {
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

/// Where the two screens first part, or empty when they agree.
std::string firstDifference(const std::vector<CharCell>& model, Coord modelCursor,
                            const std::vector<CharCell>& real, Coord realCursor, int width) {
  for (std::size_t i = 0; i < model.size() && i < real.size(); ++i) {
    if (model[i] == real[i]) continue;
    return "cell (" + std::to_string(static_cast<int>(i) % width) + ", " +
           std::to_string(static_cast<int>(i) / width) + "): model " + hex(model[i].character) +
           "/" + hex(model[i].attributes) + ", console " + hex(real[i].character) + "/" +
           hex(real[i].attributes);
  }
  if (modelCursor != realCursor) {
    return "cursor: model (" + std::to_string(modelCursor.x) + ", " +
           std::to_string(modelCursor.y) + "), console (" + std::to_string(realCursor.x) + ", " +
           std::to_string(realCursor.y) + ")";
  }
  return {};
}

TEST(Win32ConsoleModel, EveryScriptLeavesTheSameCellsAndCursorOnBoth) {
  const std::vector<ScreenScript> scripts = screenScripts(25);
  int steps = 0;
  int differing = 0;
  for (const ScreenScript& script : scripts) {
    RealScreen real(script.geometry);
    if (!real.valid()) GTEST_SKIP() << "no console to test on: run the tests in a terminal";
    const ScreenGeometry taken = real.geometry();
    ASSERT_EQ(taken.width, script.geometry.width) << script.name;
    ASSERT_EQ(taken.height, script.geometry.height) << script.name;
    ASSERT_EQ(taken.windowHeight, script.geometry.windowHeight) << script.name;

    platform::MemoryConsole model(script.geometry.width, script.geometry.height,
                                  script.geometry.windowHeight);
    ScreenRun onModel(model);
    ScreenRun onReal(real.console());
    std::string done;
    for (const ScreenStep& step : script.steps) {
      runStep(onModel.screen, step);
      runStep(onReal.screen, step);
      ++steps;
      done += "\n  " + describe(step);
      const std::string difference = firstDifference(cellsOf(model), model.cursor(), real.cells(),
                                                     real.cursor(), script.geometry.width);
      if (difference.empty()) continue;
      ++differing;
      ADD_FAILURE() << script.name << ": " << difference << "\nafter the steps:" << done;
      break;
    }
  }
  std::printf("%zu scripts, %d steps, %d scripts that differ\n", scripts.size(), steps, differing);
}

}  // namespace
}  // namespace kestrune::testing
