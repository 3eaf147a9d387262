#include "console/reply_entry.h"

#include <array>
#include <new>

#include "console/key_polling.h"
#include "console/screen_output.h"
#include "frame/run_error.h"
#include "frame/runtime.h"

namespace kestrune {

namespace {

constexpr std::uint8_t BACKSPACE = 8;
constexpr std::uint8_t ENTER = 13;
constexpr std::uint8_t FIRST_PRINTABLE = 32;

// The typed bytes of one reply. Its storage is fixed for the whole call, so
// taking a key never allocates.
class ReplyBuffer {
 public:
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == REPLY_CAPACITY; }
  void append(std::uint8_t c) { bytes_[count_++] = static_cast<char>(c); }
  void dropLast() { --count_; }
  /// The typed bytes as a text; the empty text, with 7 recorded, when there
  /// is no memory for it.
  Text text(Runtime& rt) const {
    try {
      return Text(bytes_.data(), count_);
    } catch (const std::bad_alloc&) {
      raiseError(rt, run_error::OUT_OF_MEMORY);
      return {};
    }
  }

 private:
  std::array<char, REPLY_CAPACITY> bytes_;
  std::size_t count_ = 0;
};

// Backspace: the last echoed cell goes blank and the cursor waits in it.
void eraseLastEcho(Runtime& rt) {
  stepBack(rt);
  echoChar(rt, ' ');
  stepBack(rt);
}

}  // namespace

Text readReply(Runtime& rt) {
  tempShowCursor(rt);
  ReplyBuffer reply;
  for (std::uint8_t c = waitChar(rt); c != ENTER; c = waitChar(rt)) {
    if (c == BACKSPACE) {
      if (reply.empty()) continue;
      eraseLastEcho(rt);
      reply.dropLast();
      continue;
    }
    if (c < FIRST_PRINTABLE || reply.full()) continue;
    reply.append(c);
    echoChar(rt, c);
  }
  printNewLine(rt);
  Text result = reply.text(rt);
  restoreCursor(rt);
  return result;
}

void stepBack(Runtime& rt) {
  const ScreenExtent size = bufferSize(rt);
  if (rt.screen.pendingWrap) {
    // The last character went into the bottom-right cell; the cursor only
    // shows column 0 because the scroll for its wrap is still owed.
    rt.screen.pendingWrap = false;
    setCursor(rt, size.width, size.height);
    return;
  }
  const CursorCell cursor = cursorPosition(rt);
  if (cursor.column > 0) {
    setCursor(rt, cursor.column, cursor.row + 1);
    return;
  }
  // On the top row the row above is out of range, so setCursor keeps the row.
  setCursor(rt, size.width, cursor.row);
}

void echoChar(Runtime& rt, std::uint8_t c) {
  const char byte = static_cast<char>(c);
  writeAtCursor(rt, std::string_view(&byte, 1));
}

}  // namespace kestrune
