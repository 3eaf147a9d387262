/*
 * Wraps the console buffer so that a test can make its queries fail. The test's idle handler is
 * called whenever input is looked for and the queue is empty.
 */
#include "support/memory_console.h"

#include <cstddef>

namespace kestrune::platform {

bool MemoryConsole::getScreenBufferInfo(ScreenBufferInfo& info) {
  // When the failure flag is set, the real query is skipped and info is left untouched.
  return !screenInfoFails_ && ConsoleBuffer::getScreenBufferInfo(info);
}

bool MemoryConsole::getCursorInfo(CursorInfo& info) {
  return !cursorInfoFails_ && ConsoleBuffer::getCursorInfo(info);
}

bool MemoryConsole::peekInput(InputRecord& record) {
  // Lets the handler queue keys before the peek, so this same look can already see them.
  if (queuedInputCount() == 0 && idleHandler_) idleHandler_();
  return ConsoleBuffer::peekInput(record);
}

void MemoryConsole::waitForInput() {
  if (queuedInputCount() > 0) return;
  // Counts only the waits that found the queue empty.
  ++idleWaits_;
  if (idleHandler_) idleHandler_();
}

std::string MemoryConsole::rowText(int y) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(width()));
  for (int x = 0; x < width(); ++x) text.push_back(static_cast<char>(cell(x, y).character));
  return text;
}

std::string MemoryConsole::trimmedRowText(int y) const {
  std::string text = rowText(y);
  // For a row that is all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // whole row is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace kestrune::platform
