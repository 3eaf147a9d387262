#include "picker/menu.h"

#include <new>

#include "console/reply_entry.h"
#include "console/screen_output.h"
#include "frame/run_error.h"
#include "numtext/integer_conversion.h"
#include "numtext/number_format.h"
#include "numtext/number_parse.h"
#include "numtext/reply_fields.h"
#include "picker/picker_flow.h"
#include "picker/signature_list.h"

namespace kestrune {

namespace {

/// The significant digits an entry number shows with.
constexpr int PRINTED_DIGITS = 7;

/// The number the reply's first field holds; 0, with OUT_OF_MEMORY recorded, when there
/// is no memory to take the field out.
Extended numberOfReply(ScreenContext& screen, std::string_view reply) {
  try {
    return parseNumber(firstField(reply));
  } catch (const std::bad_alloc&) {
    raiseError(screen.failures, run_error::OUT_OF_MEMORY);
    return 0;
  }
}

/// A row of two columns: the first from column 14, the second from 28.
void printColumns(ScreenContext& screen, std::string_view first, std::string_view second) {
  nextZone(screen);
  printText(screen, first);
  nextZone(screen);
  printText(screen, second);
  printNewLine(screen);
}

void printEntry(ScreenContext& screen, std::int32_t entry, std::string_view description) {
  nextZone(screen);
  printNumber(screen, static_cast<Extended>(entry));
  nextZone(screen);
  printText(screen, description);
  printNewLine(screen);
}

void drawMenu(ScreenContext& screen, const SignatureTable& table) {
  clearScreen(screen);
  drawBanner(screen);
  printNewLine(screen);
  printText(screen, MENU_TITLE);
  printNewLine(screen);
  printNewLine(screen);
  printColumns(screen, NUMBER_HEAD, DESCRIPTION_HEAD);
  printColumns(screen, NUMBER_RULE, DESCRIPTION_RULE);
  for (std::int32_t entry = 1; entry <= table.count; ++entry)
    printEntry(screen, entry, table.descriptions[static_cast<std::size_t>(entry)]);
  printNewLine(screen);
}

}  // namespace

void printNumber(ScreenContext& screen, Extended value) {
  const ScreenForm form = screenForm(value, PRINTED_DIGITS);
  writeAtCursor(screen, form.view());
}

std::int16_t selectSignature(ScreenContext& screen, const SignatureTable& table) {
  drawMenu(screen, table);
  printText(screen, SELECTION_PROMPT);
  const Text reply = readReply(screen);
  const std::int16_t selection = roundToInt16(numberOfReply(screen, reply));
  printNewLine(screen);
  return selection;
}

}  // namespace kestrune
