#include "picker/picker_flow.h"

#include "console/key_polling.h"
#include "console/screen_output.h"
#include "frame/runtime.h"
#include "picker/menu.h"
#include "picker/signature_append.h"
#include "picker/signature_list.h"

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

void waitForEnter(Runtime& rt) {
  const Text enter(1, '\r');
  for (;;) {
    const Text key = pollKey(rt);
    if (key == enter) return;
    if (key.empty()) sleepUntilInput(rt);
  }
}

void drawBanner(Runtime& rt) {
  for (const std::string_view row : BANNER_ROWS) printLine(rt, row);
}

int runPickerFlow(Runtime& rt) {
  drawOpeningScreen(rt);
  const SignatureTable table = loadSignatureList(rt);
  printNewLine(rt);
  printText(rt, CONTINUE_PROMPT);
  waitForEnter(rt);
  const std::int16_t selection = selectSignature(rt, table);
  // A number that names no entry aborts like 0: nothing is appended.
  if (namesAnEntry(table, selection)) appendSignature(rt, table, selection);
  closeDown(rt);
  return 0;
}

}  // namespace kestrune
