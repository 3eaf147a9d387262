#include "support/memory_console.h"

namespace kestrune::platform {

bool MemoryConsole::getScreenBufferInfo(ScreenBufferInfo& info) {
  return !screenInfoFails_ && ConsoleBuffer::getScreenBufferInfo(info);
}

bool MemoryConsole::getCursorInfo(CursorInfo& info) {
  return !cursorInfoFails_ && ConsoleBuffer::getCursorInfo(info);
}

bool MemoryConsole::peekInput(InputRecord& record) {
  if (queuedInputCount() == 0 && idleHandler_) idleHandler_();
  return ConsoleBuffer::peekInput(record);
}

void MemoryConsole::waitForInput() {
  if (queuedInputCount() > 0) return;
  ++idleWaits_;
  if (idleHandler_) idleHandler_();
}

}  // namespace kestrune::platform
