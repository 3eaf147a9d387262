#include "picker/picker_flow.h"

#include "console/screen_output.h"
#include "frame/runtime.h"

namespace kestrune {

namespace {

void printLine(Runtime& rt, std::string_view text) {
  printText(rt, text);
  printNewLine(rt);
}

void drawOpeningScreen(Runtime& rt) {
  setColor(rt, 0, 15, 1);
  clearScreen(rt);
  printNewLine(rt);
  drawBanner(rt);
  printNewLine(rt);
  printLine(rt, VERSION_LINE);
  printNewLine(rt);
  printLine(rt, CREDITS_LINE);
  printLine(rt, SUPPORT_LINE);
  printNewLine(rt);
}

void closeDown(Runtime& rt) {
  setColor(rt, 0, 7, 0);
  clearScreen(rt);
}

}  // namespace

void drawBanner(Runtime& rt) {
  for (const std::string_view row : BANNER_ROWS) printLine(rt, row);
}

int runPickerFlow(Runtime& rt) {
  drawOpeningScreen(rt);
  printNewLine(rt);
  printText(rt, CONTINUE_PROMPT);
  closeDown(rt);
  return 0;
}

}  // namespace kestrune
