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

/// The number the reply's first field holds; 0, with OUT_OF_MEMORY recorded, when there
/// is no memory to take the field out.
Extended numberOfReply(Runtime& rt, std::string_view reply) {
  try {
    return parseNumber(firstField(reply));
  } catch (const std::bad_alloc&) {
    raiseError(rt, run_error::OUT_OF_MEMORY);
    return 0;
  }
}

/// A row of two columns: the first from column 14, the second from 28.
void printColumns(Runtime& rt, std::string_view first, std::string_view second) {
  nextZone(rt);
  printText(rt, first);
  nextZone(rt);
  printText(rt, second);
  printNewLine(rt);
}

void printEntry(Runtime& rt, std::int32_t entry, std::string_view description) {
  nextZone(rt);
  printNumber(rt, static_cast<Extended>(entry));
  nextZone(rt);
  printText(rt, description);
  printNewLine(rt);
}

void drawMenu(Runtime& rt, const SignatureTable& table) {
  clearScreen(rt);
  drawBanner(rt);
  printNewLine(rt);
  printText(rt, MENU_TITLE);
  printNewLine(rt);
  printNewLine(rt);
  printColumns(rt, NUMBER_HEAD, DESCRIPTION_HEAD);
  printColumns(rt, NUMBER_RULE, DESCRIPTION_RULE);
  for (std::int32_t entry = 1; entry <= table.count; ++entry)
    printEntry(rt, entry, table.descriptions[static_cast<std::size_t>(entry)]);
  printNewLine(rt);
}

}  // namespace

std::int16_t selectSignature(Runtime& rt, const SignatureTable& table) {
  drawMenu(rt, table);
  printText(rt, SELECTION_PROMPT);
  const Text reply = readReply(rt);
  const std::int16_t selection = roundToInt16(numberOfReply(rt, reply));
  printNewLine(rt);
  return selection;
}

}  // namespace kestrune
