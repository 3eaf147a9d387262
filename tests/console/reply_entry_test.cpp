/*
 * Tests of readReply, the line editor that reads keys from the in-memory console, echoes them at
 * the cursor and returns the typed text when Enter arrives. Most tests queue keys with typeText,
 * or through script so that checks can run between batches. They then compare the reply, the
 * echoed cells, the cursor and the owed-wrap flag. The cases cover Backspace against the prompt
 * and across row ends, the deferred wrap of the bottom-right cell, keys without a usable
 * character, keys typed ahead of the next read, cursor visibility while typing and the
 * 10,000-character limit.
 */
#include "console/reply_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_output.h"
#include "support/screen_picture.h"
#include "support/test_contexts.h"
#include "support/test_keys.h"

namespace kestrune {
namespace {

using platform::Coord;
using platform::InputRecord;
using platform::KEY_STATE_ENHANCED;
using platform::KEY_STATE_LEFT_ALT;
using platform::KEY_STATE_LEFT_CTRL;
using testing::keyDown;
using testing::KeysExhausted;
using testing::keyUp;
using testing::picture;
using testing::TestScreen;
using testing::typeText;

// Builds a 0-based console coordinate; the casts fit the values into the 16-bit fields that Coord
// is built from.
Coord at(int x, int y) {
  return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

// One batch of keys, and what must hold once the editor has taken them all.
struct Step {
  std::string keys;
  // Defaults to a check that does nothing, so a closing step such as the final Enter needs only
  // its keys.
  std::function<void()> check = [] {};
};

class ReplyEntry : public ::testing::Test {
 protected:
  // A 10 x 4 buffer by default, so a few keys are enough to reach the right edge and the bottom
  // row.
  explicit ReplyEntry(int width = 10, int height = 4) : tp(width, height) {}

  // Feeds the steps one after another: each is queued only when the editor
  // has used up the keys before it, and its check runs when its own keys
  // are used up in turn.
  void script(std::vector<Step> steps) {
    steps_ = std::move(steps);
    // The idle callback fires when the editor has drained the queue, so the step before next_ has
    // had all its keys used and its check is due before the next batch is queued.
    tp.console.onInputIdle([this] {
      if (next_ > 0) steps_[next_ - 1].check();
      // Every batch has been fed and the editor still wants keys; throwing KeysExhausted ends the
      // read instead of leaving it waiting forever.
      if (next_ == steps_.size()) throw KeysExhausted{};
      typeText(tp.console, steps_[next_++].keys);
    });
  }
  /// Puts the cursor on the 0-based cell.
  void moveTo(int x, int y) { setCursor(screen, x + 1, y + 1); }
  std::string row(int y) const { return tp.console.trimmedRowText(y); }
  /// Rows `first` to `first + count - 1`, to compare with a picture().
  std::string rows(int first, int count) const {
    return testing::screenRows(tp.console, first, count);
  }
  Coord cursor() const { return tp.console.cursor(); }
  std::uint8_t cell(int x, int y) const { return tp.console.cell(x, y).character; }

  TestScreen tp;
  // Declared after tp so that tp is built first, because members are initialised in declaration
  // order.
  ScreenContext& screen = tp.screen;

 private:
  std::vector<Step> steps_;
  // Index of the next step to queue; the step at next_ - 1 is the one whose check runs on the next
  // idle.
  std::size_t next_ = 0;
};

struct TypedCase {
  const char* typed;
  const char* reply;
  const char* shown;  ///< row 0 afterwards, prompt included
};

// Each case clears the screen, prints the prompt "Sel:" and types keys that end in Enter.
// Backspace with nothing typed does nothing, so "\b\b1\r" gives "1". In "a\b\bb\r" the first
// Backspace erases the a and the second finds nothing to erase. After Enter the cursor is at the
// start of row 1 and no wrap is owed.
TEST_F(ReplyEntry, TypedKeysGiveTheReplyAndItsEcho) {
  const TypedCase cases[] = {
      {"\r", "", "Sel:"},
      {"\b\r", "", "Sel:"},
      {"\b\b1\r", "1", "Sel:1"},
      {"12\b3\r", "13", "Sel:13"},
      {" 2, 5\r", " 2, 5", "Sel: 2, 5"},
      {"ab\b\b\r", "", "Sel:"},
      {"a\b\bb\r", "b", "Sel:b"},
  };
  for (const TypedCase& c : cases) {
    clearScreen(screen);
    printText(screen, "Sel:");
    typeText(tp.console, c.typed);
    EXPECT_EQ(readReply(screen), c.reply) << c.typed;
    EXPECT_EQ(row(0), c.shown) << c.typed;
    EXPECT_EQ(cursor(), at(0, 1)) << c.typed;
    EXPECT_FALSE(screen.state.pendingWrap) << c.typed;
  }
}

TEST_F(ReplyEntry, BackspaceReusesTheCellOfTheErasedCharacter) {
  printText(screen, "Sel:");
  // The prompt takes columns 0 to 3, so "12" leaves the cursor at column 6. Each Backspace steps
  // back one cell and blanks it. The third Backspace finds no typed character and stays at column
  // 4, so it never erases the prompt.
  script({
      {"12", [&] { EXPECT_EQ(cursor(), at(6, 0)); }},
      {"\b",
       [&] {
         EXPECT_EQ(row(0), "Sel:1");
         EXPECT_EQ(cursor(), at(5, 0));
       }},
      {"\b",
       [&] {
         EXPECT_EQ(row(0), "Sel:");
         EXPECT_EQ(cursor(), at(4, 0));
       }},
      {"\b", [&] { EXPECT_EQ(cursor(), at(4, 0)) << "nothing left to erase"; }},
      {"3\r"},
  });
  EXPECT_EQ(readReply(screen), "3");
  EXPECT_EQ(row(0), "Sel:3");
}

TEST_F(ReplyEntry, EchoTakesTheCurrentColours) {
  setColor(screen, 0, 15, 1);
  typeText(tp.console, "a\r");
  EXPECT_EQ(readReply(screen), "a");
  EXPECT_EQ(tp.console.cell(0, 0).attributes, 0x1F);
}

TEST_F(ReplyEntry, LastColumnOfARowAboveTheBottom) {
  // Row 1 is not the bottom row, so an echo in its last column moves the cursor straight to row 2
  // without owing a wrap. Backspace then returns across the row end to column 9.
  moveTo(9, 1);
  script({
      {"x",
       [&] {
         EXPECT_EQ(cell(9, 1), 'x');
         EXPECT_EQ(cursor(), at(0, 2));
       }},
      {"\b",
       [&] {
         EXPECT_EQ(cell(9, 1), ' ');
         EXPECT_EQ(cursor(), at(9, 1));
         EXPECT_FALSE(screen.state.pendingWrap);
       }},
      {"y\r"},
  });
  EXPECT_EQ(readReply(screen), "y");
  EXPECT_EQ(cell(9, 1), 'y');
  EXPECT_EQ(cursor(), at(0, 3));
}

// Puts "top" on row 0 and the cursor on the bottom-right cell of the 10 x 4 buffer, so any scroll
// shows up as row 0 losing "top".
class BottomRightCell : public ReplyEntry {
 protected:
  void SetUp() override {
    printText(screen, "top");
    moveTo(9, 3);
  }
  void expectNoScroll() { EXPECT_EQ(row(0), "top") << "the buffer must not have scrolled"; }
};

TEST_F(BottomRightCell, BackspaceAfterItScrollsNothing) {
  // Echoing into the bottom-right cell owes a wrap instead of scrolling, and the cursor reads (0,
  // 3) while the wrap is owed. Backspace clears the owed wrap, so z reuses the same cell and
  // nothing scrolls until Enter.
  script({
      {"x",
       [&] {
         EXPECT_EQ(cell(9, 3), 'x');
         EXPECT_EQ(cursor(), at(0, 3));
         EXPECT_TRUE(screen.state.pendingWrap);
         expectNoScroll();
       }},
      {"\b",
       [&] {
         EXPECT_EQ(cell(9, 3), ' ');
         EXPECT_EQ(cursor(), at(9, 3));
         EXPECT_FALSE(screen.state.pendingWrap);
         expectNoScroll();
       }},
      {"z",
       [&] {
         EXPECT_EQ(cell(9, 3), 'z') << "written again into the same cell";
         EXPECT_TRUE(screen.state.pendingWrap);
         expectNoScroll();
       }},
      {"\r"},
  });
  EXPECT_EQ(readReply(screen), "z");
  // The owed wrap and the new line each scroll once.
  EXPECT_EQ(row(0), "");
  // The two scrolls move the z from row 3 up to row 1.
  EXPECT_EQ(cell(9, 1), 'z');
  EXPECT_EQ(cursor(), at(0, 3));
  EXPECT_FALSE(screen.state.pendingWrap);
}

TEST_F(BottomRightCell, AFurtherCharacterScrollsFirst) {
  // A second character pays the owed scroll before it is written, so x moves up to (9, 2) and y
  // lands at (0, 3). The two Backspaces then walk back over the row end into the scrolled row and
  // blank both cells.
  script({
      {"x", [&] { expectNoScroll(); }},
      {"y",
       [&] {
         EXPECT_EQ(row(0), "") << "the top row is gone";
         EXPECT_EQ(cell(9, 2), 'x');
         EXPECT_EQ(cell(0, 3), 'y');
         EXPECT_EQ(cursor(), at(1, 3));
         EXPECT_FALSE(screen.state.pendingWrap);
       }},
      {"\b\b",
       [&] {
         EXPECT_EQ(cell(0, 3), ' ');
         EXPECT_EQ(cell(9, 2), ' ');
         EXPECT_EQ(cursor(), at(9, 2));
       }},
      {"\r"},
  });
  EXPECT_EQ(readReply(screen), "");
}

TEST_F(ReplyEntry, ControlCharactersAndKeysWithoutACharacterAreIgnored) {
  printText(screen, "Sel:");
  // Only the character of each record decides the outcome. 8 erases and 13 ends the reply. Tab,
  // Esc, Ctrl+C, Ctrl+A, keys with character 0 and the Alt+A press are dropped. 0x7F and 0xE9 are
  // kept like letters.
  const InputRecord presses[] = {
      keyDown(9, 0x0F),                        // Tab
      keyDown(27, 0x01),                       // Esc
      keyDown(3, 0x2E, KEY_STATE_LEFT_CTRL),   // Ctrl+C
      keyDown(1, 0x1E, KEY_STATE_LEFT_CTRL),   // Ctrl+A
      keyDown(0, 0x3B),                        // F1
      keyDown(0, 0x48, KEY_STATE_ENHANCED),    // Up
      keyDown(0, 0x53, KEY_STATE_ENHANCED),    // Delete
      keyDown('a', 0x1E, KEY_STATE_LEFT_ALT),  // Alt+A
      keyDown('q', 0x10),
      keyDown('w', 0x11),
      keyDown(8, 0x23, KEY_STATE_LEFT_CTRL),  // Ctrl+H erases the w
      keyDown(0x7F, 0x0E, KEY_STATE_LEFT_CTRL),
      keyDown(0xE9, 0),
      keyDown(13, 0x32, KEY_STATE_LEFT_CTRL),  // Ctrl+M ends the reply
  };
  // Each press is followed by its release; the releases add nothing to the reply.
  for (const InputRecord& press : presses) {
    tp.console.pushInput(press);
    tp.console.pushInput(
        keyUp(press.key.character, press.key.virtualScanCode, press.key.controlKeyState));
  }
  EXPECT_EQ(readReply(screen), "q\x7f\xe9");
  EXPECT_EQ(row(0), "Sel:q\x7f\xe9");
  EXPECT_EQ(cursor(), at(0, 1));
}

TEST_F(ReplyEntry, KeysAfterTheEnterStayQueued) {
  // typeText queues a press and a release for each character, ten records in all. The first read
  // takes the 5, its release and the Enter press, which leaves seven: the release of that Enter,
  // then the press and release of 7, Enter and Enter.
  typeText(tp.console, "5\r7\r\r");
  EXPECT_EQ(readReply(screen), "5");
  EXPECT_EQ(tp.console.queuedInputCount(), 7U) << "the release of that Enter, then three more keys";
  EXPECT_EQ(readReply(screen), "7");
  EXPECT_EQ(readReply(screen), "") << "an Enter typed ahead ends the next reply at once";
  EXPECT_THROW(readReply(screen), KeysExhausted);
}

TEST_F(ReplyEntry, HiddenCursorIsShownWhileTypingAndHiddenAfter) {
  // Both the stored shape and the console start out hidden, so the editor shows the cursor only
  // while it reads and must put back the stored size 25, hidden, afterwards.
  screen.state.cursorShape = {25, false};
  tp.console.setCursorInfo({25, false});
  script({
      {"1", [&] { EXPECT_TRUE(tp.console.cursorShape().visible); }},
      {"\r"},
  });
  EXPECT_EQ(readReply(screen), "1");
  EXPECT_FALSE(tp.console.cursorShape().visible);
  EXPECT_EQ(tp.console.cursorShape().size, 25U);
  EXPECT_FALSE(screen.state.cursorRestorePending);
}

TEST_F(ReplyEntry, VisibleCursorStaysVisible) {
  script({
      {"1", [&] { EXPECT_TRUE(tp.console.cursorShape().visible); }},
      {"\r"},
  });
  EXPECT_EQ(readReply(screen), "1");
  EXPECT_TRUE(tp.console.cursorShape().visible);
  EXPECT_FALSE(screen.state.cursorRestorePending);
}

TEST_F(ReplyEntry, LongReplyScrolledOffTheTop) {
  // 41 characters from the top-left of 10 x 4 cells: the 41st scrolls the
  // first ten off the top.
  const std::string typed = "abcdefghijklmnopqrstuvwxyz0123456789ABCDE";
  script({
      {typed,
       [&] {
         EXPECT_EQ(rows(0, 4), picture({"klmnopqrst", "uvwxyz0123", "456789ABCD", "E"}));
         EXPECT_EQ(cursor(), at(1, 3));
       }},
      // 1 + 10 + 10 + 10 cells back: the cursor reaches the top-left cell
      // with "abcdefghij" still part of the reply but no longer on the screen.
      {std::string(31, '\b'),
       [&] {
         EXPECT_EQ(cursor(), at(0, 0));
         EXPECT_EQ(rows(0, 4), picture({"", "", "", ""}));
       }},
      {"\b",
       [&] {
         EXPECT_EQ(cursor(), at(9, 0)) << "last column of the top row";
         EXPECT_FALSE(screen.state.pendingWrap);
       }},
      {"Z\r"},
  });
  // That last Backspace took the j off the reply; the Z takes its place.
  EXPECT_EQ(readReply(screen), "abcdefghiZ");
  // The Z is echoed at (9, 0), which moves the cursor to row 1, and Enter then moves it on to row
  // 2.
  EXPECT_EQ(row(0), "         Z");
  EXPECT_EQ(cursor(), at(0, 2));
}

class ReplyLimit : public ReplyEntry {
 protected:
  // 100 x 120 cells: 10,000 characters fill rows 0 to 99 exactly, and the rows left below show any
  // extra echo.
  ReplyLimit() : ReplyEntry(100, 120) {}
};

TEST_F(ReplyLimit, TenThousandCharactersAndNoMore) {
  const std::string full(10'000, 'a');
  // The last accepted a is written at (99, 99). That is not the bottom row, so the cursor moves to
  // (0, 100), and b and c are dropped. Backspace frees one place, so d is kept and e is dropped.
  // Enter then moves the cursor from (0, 100) to (0, 101).
  script({
      {full + "bc",
       [&] {
         EXPECT_EQ(cell(99, 99), 'a');
         EXPECT_EQ(cursor(), at(0, 100));
         EXPECT_EQ(row(100), "") << "the 10,001st character and later ones are not echoed";
       }},
      {"\b",
       [&] {
         EXPECT_EQ(cell(99, 99), ' ');
         EXPECT_EQ(cursor(), at(99, 99));
       }},
      {"de\r"},
  });
  const Text reply = readReply(screen);
  EXPECT_EQ(reply, std::string(9'999, 'a') + "d");
  EXPECT_EQ(cell(99, 99), 'd');
  EXPECT_EQ(row(100), "");
  EXPECT_EQ(cursor(), at(0, 101));
}

}  // namespace
}  // namespace kestrune
