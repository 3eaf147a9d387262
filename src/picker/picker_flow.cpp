/*
 * Drives one run in a fixed order: the opening screen, loading the signature list, waiting for
 * Enter, the menu, then either appending the chosen entry or reporting a number the menu lacks,
 * and finally closing down. Only a failed append or an unknown number changes the exit code; a
 * selection of 0 leaves it at 0.
 */
#include "picker/picker_flow.h"

#include "console/key_polling.h"
#include "console/screen_output.h"
#include "picker/menu.h"
#include "picker/signature_append.h"
#include "picker/signature_list.h"

namespace kestrune {

namespace {

void printLine(ScreenContext& screen, std::string_view text) {
  printText(screen, text);
  printNewLine(screen);
}

void drawOpeningScreen(ScreenContext& screen) {
  setColor(screen, 0, 15, 1);
  clearScreen(screen);
  printNewLine(screen);
  drawBanner(screen);
  printNewLine(screen);
  printLine(screen, VERSION_LINE);
  printNewLine(screen);
  printLine(screen, CREDITS_LINE);
  printLine(screen, SUPPORT_LINE);
  printNewLine(screen);
}

void closeDown(ScreenContext& screen) {
  setColor(screen, 0, 7, 0);
  clearScreen(screen);
}

}  // namespace

void waitForEnter(ScreenContext& screen) {
  const Text enter(1, '\r');
  for (;;) {
    const Text key = pollKey(screen);
    if (key == enter) return;
    // An empty key means none is queued, so the loop sleeps instead of spinning; any other key is
    // dropped and polling resumes at once.
    if (key.empty()) sleepUntilInput(screen);
  }
}

void drawBanner(ScreenContext& screen) {
  for (const std::string_view row : BANNER_ROWS) printLine(screen, row);
}

int runPickerFlow(ProgramRun& run) {
  drawOpeningScreen(run.screen);
  const SignatureTable table = loadSignatureList(run.channels, run.report);
  printNewLine(run.screen);
  printText(run.screen, CONTINUE_PROMPT);
  waitForEnter(run.screen);
  const std::int16_t selection = selectSignature(run.screen, table);
  // Starts true so that aborting with 0 still exits with 0.
  bool appendedWhole = true;
  if (namesAnEntry(table, selection)) {
    appendedWhole = appendSignature(run.channels, run.commandLine, table, selection, run.report);
  } else if (selection != 0) {
    // The user chose a number, but the menu has no such entry: nothing is
    // appended, and that is no success.
    run.report.tellPlain(
        {"the menu has no entry ", NumberText(selection).view(), "; nothing was appended"});
    appendedWhole = false;
  }
  // Reached on every path, including a failed append and an unknown entry.
  closeDown(run.screen);
  return appendedWhole ? 0 : EXIT_NOT_APPENDED;
}

}  // namespace kestrune
