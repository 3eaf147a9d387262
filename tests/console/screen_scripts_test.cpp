// The screen scripts on the in-memory console: each step leaves the cursor
// inside the buffer, and a wrap is owed only with the cursor at column 0
// of the bottom row. The same scripts are checked against a real console
// in the Windows build.
#include "console/screen_scripts.h"

#include <gtest/gtest.h>

#include "support/memory_console.h"
#include "support/test_process.h"

namespace kestrune::testing {
namespace {

TEST(ScreenScripts, EveryStepKeepsTheCursorInsideTheBuffer) {
  for (const ScreenScript& script : screenScripts(25)) {
    const ScreenGeometry& g = script.geometry;
    platform::MemoryConsole console(g.width, g.height, g.windowHeight);
    TestProcess process;
    Failures failures(process);
    ScreenContext screen(console, failures);
    for (const ScreenStep& step : script.steps) {
      runStep(screen, step);
      const platform::Coord at = console.cursor();
      ASSERT_TRUE(at.x >= 0 && at.x < g.width && at.y >= 0 && at.y < g.height)
          << script.name << " after " << describe(step);
      if (screen.state.pendingWrap) {
        ASSERT_EQ(at, (platform::Coord{0, static_cast<std::int16_t>(g.height - 1)}))
            << script.name << " after " << describe(step);
      }
    }
  }
}

}  // namespace
}  // namespace kestrune::testing
