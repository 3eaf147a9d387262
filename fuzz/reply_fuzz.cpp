// libFuzzer target for the reply editor: random key events (typing, long
// runs of one key, Backspace, keys without a character, releases, other
// events and modifier states) after a prompt at a random place of a buffer
// of random size, then Enter. The reply never holds more than its 10,000
// bytes nor a control byte, plain typing gives exactly what was typed (up
// to the limit), the screen shows the reply where it was echoed
// (scrolled up as often as the echo scrolled), the cursor stands behind it,
// and the cursor shape is the one from before.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/reply_entry.h"
#include "console/screen_context.h"
#include "console/screen_output.h"
#include "frame/run_error.h"
#include "fuzz_support.h"
#include "support/test_keys.h"
#include "support/test_process.h"

namespace {

using kestrune::fuzz::require;
using kestrune::platform::CharCell;
using kestrune::platform::Coord;
using kestrune::platform::CursorInfo;
using kestrune::platform::InputEventType;
using kestrune::platform::InputRecord;
using kestrune::platform::MemoryConsole;
using kestrune::testing::keyEvent;

constexpr std::uint8_t ENTER = 13;
constexpr std::uint8_t BACKSPACE = 8;

/// The in-memory console, counting its scrolls and noticing a step back
/// from the top-left cell, after which the echo no longer follows the reply.
class WatchedConsole final : public kestrune::platform::Console {
 public:
  explicit WatchedConsole(MemoryConsole& console) : console_(console) {}

  bool getScreenBufferInfo(kestrune::platform::ScreenBufferInfo& info) override {
    return console_.getScreenBufferInfo(info);
  }
  bool getCursorInfo(CursorInfo& info) override { return console_.getCursorInfo(info); }
  void setCursorInfo(const CursorInfo& info) override { console_.setCursorInfo(info); }
  void setCursorPosition(Coord position) override {
    const Coord topRight{static_cast<std::int16_t>(console_.width() - 1), 0};
    if (!justWrote_ && console_.cursor() == Coord{} && position == topRight) leftTheTop = true;
    justWrote_ = false;
    console_.setCursorPosition(position);
  }
  void setTextAttribute(std::uint16_t attributes) override {
    console_.setTextAttribute(attributes);
  }
  void writeOutputRow(std::span<const CharCell> cells, Coord origin) override {
    justWrote_ = true;  // the move after a write is the print engine's, never a step back
    console_.writeOutputRow(cells, origin);
  }
  void scrollUpOneRow(CharCell fill) override {
    ++scrolls;
    console_.scrollUpOneRow(fill);
  }
  void fillOutputCharacter(std::uint8_t character, std::uint32_t count, Coord start) override {
    console_.fillOutputCharacter(character, count, start);
  }
  void fillOutputAttribute(std::uint16_t attributes, std::uint32_t count, Coord start) override {
    console_.fillOutputAttribute(attributes, count, start);
  }
  bool peekInput(InputRecord& record) override { return console_.peekInput(record); }
  void readInput() override { console_.readInput(); }
  void waitForInput() override { console_.waitForInput(); }

  long scrolls = 0;
  bool leftTheTop = false;

 private:
  MemoryConsole& console_;
  bool justWrote_ = false;
};

/// Enter is kept for the end, so that the script is typed whole.
std::uint8_t notEnter(std::uint8_t character) {
  return character == ENTER ? 'M' : character;
}

/// The reply as typed, while every key so far is a plain press and
/// release (no modifier, so each gives its own character); nothing once an
/// arbitrary event came in between.
class TypedReply {
 public:
  void type(std::uint8_t character, int times) {
    if (!known_) return;
    for (int i = 0; i < times; ++i) {
      if (character == BACKSPACE && !reply_.empty()) reply_.pop_back();
      if (character >= 32 && reply_.size() < kestrune::REPLY_CAPACITY)
        reply_.push_back(static_cast<char>(character));
    }
  }
  void forget() { known_ = false; }
  void requireSame(const std::string& reply) const { require(!known_ || reply == reply_); }

 private:
  std::string reply_;
  bool known_ = true;
};

/// How often a key is pressed: once, a few times, or (once per input, as
/// such runs cost the most) enough to pass the reply's limit.
class Repeats {
 public:
  int next(FuzzedDataProvider& input) {
    if (!input.ConsumeBool()) return 1;
    const int most = longRunTaken_ ? SHORT_RUN : static_cast<int>(kestrune::REPLY_CAPACITY) + 50;
    const int times = input.ConsumeIntegralInRange(1, most);
    longRunTaken_ = longRunTaken_ || times > SHORT_RUN;
    return times;
  }

 private:
  static constexpr int SHORT_RUN = 40;
  bool longRunTaken_ = false;
};

TypedReply queueKeys(FuzzedDataProvider& input, MemoryConsole& console) {
  TypedReply typed;
  Repeats repeats;
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange(0, 4)) {
      case 0: {  // any one event
        InputRecord record =
            keyEvent(input.ConsumeBool(), notEnter(input.ConsumeIntegral<std::uint8_t>()),
                     input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint16_t>());
        if (input.ConsumeIntegralInRange(0, 7) == 0)
          record.eventType = static_cast<InputEventType>(1U << input.ConsumeIntegralInRange(1, 4));
        console.pushInput(record);
        typed.forget();
        break;
      }
      case 1:
      case 2: {  // a key pressed and released, perhaps many times
        const std::uint8_t character = notEnter(input.ConsumeIntegral<std::uint8_t>());
        const std::uint8_t scanCode = input.ConsumeIntegral<std::uint8_t>();
        const int times = repeats.next(input);
        for (int i = 0; i < times; ++i) {
          console.pushInput(keyEvent(true, character, scanCode, 0));
          console.pushInput(keyEvent(false, character, scanCode, 0));
        }
        typed.type(character, times);
        break;
      }
      default: {  // Backspace, perhaps many times
        const int times = repeats.next(input);
        for (int i = 0; i < times; ++i) console.pushInput(keyEvent(true, BACKSPACE, 0x0E, 0));
        typed.type(BACKSPACE, times);
      }
    }
  }
  return typed;
}

/// What the screen showed when the last scripted key had been taken.
struct Snapshot {
  std::vector<CharCell> cells;
  Coord cursor;
  long scrolls = 0;
  bool leftTheTop = false;
};

/// Where the echo starts: the cursor cell counted row by row from the top
/// left; a wrap still owed counts as the cell after the bottom-right one.
long startCell(kestrune::ScreenContext& screen, const MemoryConsole& console) {
  if (screen.state.pendingWrap) return static_cast<long>(console.width()) * console.height();
  return static_cast<long>(console.cursor().y) * console.width() + console.cursor().x;
}

/// The echo starts at `start`, moved up a row for every scroll; the part
/// still in the buffer holds the reply, and the cursor waits behind it.
void requireEcho(const Snapshot& shown, const std::string& reply, long start, long width,
                 long height, std::uint16_t attribute) {
  const long first = start - shown.scrolls * width;
  for (std::size_t i = 0; i < reply.size(); ++i) {
    const long cell = first + static_cast<long>(i);
    if (cell < 0) continue;
    require(cell < width * height);
    const CharCell& echoed = shown.cells[static_cast<std::size_t>(cell)];
    require(echoed.character == static_cast<std::uint8_t>(reply[i]));
    require(echoed.attributes == attribute);
  }
  const long end = first + static_cast<long>(reply.size());
  if (end < 0) return;
  const long cursor = end == width * height ? end - width : end;  // the wrap still owed
  require(shown.cursor.x == cursor % width && shown.cursor.y == cursor / width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int width = input.ConsumeIntegralInRange(1, 120);
  const int height = input.ConsumeIntegralInRange(1, 30);
  MemoryConsole memory(width, height);
  WatchedConsole console(memory);
  kestrune::testing::TestProcess process;
  kestrune::Failures failures(process);
  kestrune::ScreenContext screen(console, failures);

  const CursorInfo shape{input.ConsumeIntegralInRange<std::uint32_t>(1, 100), input.ConsumeBool()};
  screen.state.cursorShape = shape;
  memory.setCursorInfo(shape);
  kestrune::setColor(screen, 0, input.ConsumeIntegralInRange<std::uint32_t>(0, 15),
                     input.ConsumeIntegralInRange<std::uint32_t>(0, 15));
  kestrune::setCursor(screen, input.ConsumeIntegralInRange(1, width),
                      input.ConsumeIntegralInRange(1, height));
  kestrune::printText(
      screen, input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 300)));
  const long start = startCell(screen, memory);
  console.scrolls = 0;
  console.leftTheTop = false;
  const TypedReply typed = queueKeys(input, memory);

  Snapshot shown;
  memory.onInputIdle([&] {
    shown.cells.clear();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) shown.cells.push_back(memory.cell(x, y));
    shown.cursor = memory.cursor();
    shown.scrolls = console.scrolls;
    shown.leftTheTop = console.leftTheTop;
    memory.pushInput(keyEvent(true, ENTER, 0x1C, 0));
  });
  std::string reply;
  kestrune::fuzz::requireNoExit([&] { reply = kestrune::readReply(screen); });

  require(reply.size() <= kestrune::REPLY_CAPACITY);
  typed.requireSame(reply);
  for (const char c : reply) require(static_cast<std::uint8_t>(c) >= 32);
  require(!shown.cells.empty());
  if (!shown.leftTheTop) requireEcho(shown, reply, start, width, height, screen.state.attribute());
  require(memory.cursor().x == 0);
  require(memory.cursorShape().size == shape.size && memory.cursorShape().visible == shape.visible);
  return 0;
}
