// The console of tests, fuzz targets and benchmarks: the in-memory console
// with a script behind it. A look at an empty queue asks the script for the
// next keys, and the screen or the cursor shape can be made to fail as a
// console that is no console buffer does.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/console_buffer.h"

namespace kestrune::platform {

class MemoryConsole final : public ConsoleBuffer {
 public:
  using ConsoleBuffer::ConsoleBuffer;

  bool getScreenBufferInfo(ScreenBufferInfo& info) override;
  bool getCursorInfo(CursorInfo& info) override;
  /// The idle handler runs first when the queue is empty.
  bool peekInput(InputRecord& record) override;
  /// Returns at once when an event is queued; otherwise the script answers:
  /// the idle handler runs, as time passing would bring the next keys.
  void waitForInput() override;

  /// Makes getCursorInfo fail (a console that reports no cursor shape).
  void setCursorInfoFails(bool fails) { cursorInfoFails_ = fails; }
  /// Makes getScreenBufferInfo fail (a screen that is no console buffer).
  void setScreenInfoFails(bool fails) { screenInfoFails_ = fails; }
  /// Called whenever a look finds the input queue empty; a test uses it to
  /// feed the next keys or to end a run whose script is used up.
  void onInputIdle(std::function<void()> handler) { idleHandler_ = std::move(handler); }
  /// How many times a caller waited for input with the queue empty.
  std::uint64_t idleWaits() const { return idleWaits_; }

  /// The characters of row `y`, one byte per cell.
  std::string rowText(int y) const;
  /// The characters of row `y` without the blanks at its end.
  std::string trimmedRowText(int y) const;

 private:
  bool cursorInfoFails_ = false;
  bool screenInfoFails_ = false;
  std::function<void()> idleHandler_;
  std::uint64_t idleWaits_ = 0;
};

}  // namespace kestrune::platform
