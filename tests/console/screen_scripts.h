// Scripts of screen operations that exercise every corner of the print
// engine: text across the right edge and into the bottom-right cell, line
// ends, zones, colours, clears, cursor moves, scrolls, the reply's echo and
// step back. The same script runs on the in-memory console and on a real
// console, whose cells, attributes and cursor must then agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_context.h"

namespace kestrune::testing {

struct ScreenGeometry {
  int width;
  int height;
  int windowHeight;  ///< the rows the window shows
};

struct ScreenStep {
  enum class Kind { text, newLine, zone, color, clear, cursor, scroll, spaces, echo, stepBack };
  Kind kind;
  std::string text;    ///< text: the bytes; echo: the one byte
  std::int32_t a = 0;  ///< color: fill count; cursor: column; spaces: count
  std::int32_t b = 0;  ///< color: foreground; cursor: row
  std::int32_t c = 0;  ///< color: background
};

struct ScreenScript {
  std::string name;
  ScreenGeometry geometry;
  std::vector<ScreenStep> steps;
};

/// The buffers every script set runs on: 1x1, 10x4, 80x25, and 80x300 seen
/// through a 25-row window.
std::vector<ScreenGeometry> scriptGeometries();

/// Every script: for each geometry, the hand-made edge cases, then
/// `randomPerGeometry` scripts drawn from a fixed seed.
std::vector<ScreenScript> screenScripts(int randomPerGeometry);

/// Runs one step through the screen operations of `screen`.
void runStep(ScreenContext& screen, const ScreenStep& step);

/// The step as a line a reader can follow, such as `text "abc"`.
std::string describe(const ScreenStep& step);

}  // namespace kestrune::testing
