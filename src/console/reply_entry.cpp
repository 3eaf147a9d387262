#include "console/reply_entry.h"

#include <array>
#include <new>

#include "console/key_polling.h"
#include "console/screen_context.h"
#include "console/screen_output.h"
#include "frame/run_error.h"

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
  Text text(ScreenContext& screen) const {
    try {
      return Text(bytes_.data(), count_);
    } catch (const std::bad_alloc&) {
      raiseError(screen.failures, run_error::OUT_OF_MEMORY);
      return {};
    }
  }

 private:
  std::array<char, REPLY_CAPACITY> bytes_;
  std::size_t count_ = 0;
};

// Backspace: the last echoed cell goes blank and the cursor waits in it.
void eraseLastEcho(ScreenContext& screen) {
  stepBack(screen);
  echoChar(screen, ' ');
  stepBack(screen);
}

}  // namespace

Text readReply(ScreenContext& screen) {
  tempShowCursor(screen);
  ReplyBuffer reply;
  for (std::uint8_t c = waitChar(screen); c != ENTER; c = waitChar(screen)) {
    if (c == BACKSPACE) {
      if (reply.empty()) continue;
      eraseLastEcho(screen);
      reply.dropLast();
      continue;
    }
    if (c < FIRST_PRINTABLE || reply.full()) continue;
    reply.append(c);
    echoChar(screen, c);
  }
  printNewLine(screen);
  Text result = reply.text(screen);
  restoreCursor(screen);
  return result;
}

void stepBack(ScreenContext& screen) {
  const ScreenExtent size = bufferSize(screen);
  if (screen.state.pendingWrap) {
    // The last character went into the bottom-right cell; the cursor only
    // shows column 0 because the scroll for its wrap is still owed.
    screen.state.pendingWrap = false;
    setCursor(screen, size.width, size.height);
    return;
  }
  const CursorCell cursor = cursorPosition(screen);
  if (cursor.column > 0) {
    setCursor(screen, cursor.column, cursor.row + 1);
    return;
  }
  // On the top row the row above is out of range, so setCursor keeps the row.
  setCursor(screen, size.width, cursor.row);
}

void echoChar(ScreenContext& screen, std::uint8_t c) {
  const char byte = static_cast<char>(c);
  writeAtCursor(screen, std::string_view(&byte, 1));
}

}  // namespace kestrune
