// Windows only: the console calls on a real console screen buffer of the
// test's own, so the terminal the tests run in is not drawn on. Needs a
// console: without one every test is skipped.
#include "platform/win32/win32_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/windows_api.h"

namespace kestrune::platform {
namespace {

using win32::OwnedHandle;

// Read access is needed as well as write, since the tests read cells back and peek at the input
// queue through these handles.
constexpr DWORD READ_WRITE = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Each test draws on a screen buffer of its own, not the one the terminal shows, and reads the
// console's input queue; the Win32Console under test is built on these two handles.
class Win32ConsoleTest : public ::testing::Test {
 protected:
  // 20 columns by 5 rows: the row widths and the bottom row 4 in the expectations below are
  // written against this size.
  void SetUp() override { makeBuffer(20, 5); }

  /// A fresh screen buffer of `width` x `height`, blank in 0x07, with an
  /// empty input queue.
  void makeBuffer(SHORT width, SHORT height) {
    screen_ = OwnedHandle(::CreateConsoleScreenBuffer(READ_WRITE, SHARE_ALL, nullptr,
                                                      CONSOLE_TEXTMODE_BUFFER, nullptr));
    // Failing to create a buffer means no console is attached, so the test is skipped rather than
    // failed.
    if (!screen_.valid()) GTEST_SKIP() << "no console to test on: run the tests in a terminal";
    // The window must fit in the buffer before the buffer can shrink.
    const SMALL_RECT window{0, 0, static_cast<SHORT>(std::min<SHORT>(width, 10) - 1),
                            static_cast<SHORT>(std::min<SHORT>(height, 3) - 1)};
    // The window is at most 10 columns by 3 rows, for example columns 0 to 9 of row 0 for a 20 x 1
    // buffer, so it fits every buffer this fixture makes.
    ASSERT_NE(::SetConsoleWindowInfo(screen_.get(), TRUE, &window), FALSE);
    // This resize comes only after the window shrinks, because a buffer smaller than its window is
    // refused.
    ASSERT_NE(::SetConsoleScreenBufferSize(screen_.get(), COORD{width, height}), FALSE);
    // CONIN$ opens the console's own input queue, wherever standard input is redirected.
    keyboard_ = OwnedHandle(
        ::CreateFileA("CONIN$", READ_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(keyboard_.valid());
    ::FlushConsoleInputBuffer(keyboard_.get());
    // The new buffer serves both as the screen and as standard output, with the keyboard between
    // them. emplace replaces the console built for the previous buffer when a test calls
    // makeBuffer again.
    console_.emplace(Win32ConsoleHandles{screen_.get(), keyboard_.get(), screen_.get()});
  }

  Win32Console& console() { return *console_; }

  // Reads one cell through the Win32 call rather than through Win32Console, so each write is
  // checked independently of the class. The cast keeps bytes above 0x7F as their unsigned value.
  CharCell cell(SHORT x, SHORT y) {
    CHAR_INFO info{};
    SMALL_RECT region{x, y, x, y};
    ::ReadConsoleOutputA(screen_.get(), &info, COORD{1, 1}, COORD{0, 0}, &region);
    return CharCell{static_cast<std::uint8_t>(info.Char.AsciiChar), info.Attributes};
  }

  // Joins the characters of columns 0 to width - 1 of row y; attributes are not included.
  std::string rowText(SHORT y, SHORT width) {
    std::string text;
    for (SHORT x = 0; x < width; ++x) text += static_cast<char>(cell(x, y).character);
    return text;
  }

  // The check is EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that
  // returns a value.
  ScreenBufferInfo info() {
    ScreenBufferInfo result;
    EXPECT_TRUE(console().getScreenBufferInfo(result));
    return result;
  }

  // Puts a record straight into the input queue, as if it had been typed; the ANSI call takes the
  // record's AsciiChar.
  void queue(const INPUT_RECORD& record) {
    DWORD written = 0;
    ASSERT_NE(::WriteConsoleInputA(keyboard_.get(), &record, 1, &written), FALSE);
  }

  OwnedHandle screen_;
  OwnedHandle keyboard_;
  std::optional<Win32Console> console_;
};

// Each character becomes one cell with the same attributes; the cast keeps characters above 0x7F
// as their byte.
std::vector<CharCell> cellsOf(std::string_view text, std::uint16_t attributes) {
  std::vector<CharCell> cells;
  for (char c : text) cells.push_back(CharCell{static_cast<std::uint8_t>(c), attributes});
  return cells;
}

TEST_F(Win32ConsoleTest, ReportsTheBufferSizeAndTheCursor) {
  console().setCursorPosition(Coord{3, 2});
  const ScreenBufferInfo now = info();
  EXPECT_EQ(now.size, (Coord{20, 5}));
  EXPECT_EQ(now.cursorPosition, (Coord{3, 2}));
}

TEST_F(Win32ConsoleTest, ACursorCellOutsideTheBufferIsRefused) {
  console().setCursorPosition(Coord{3, 2});
  // Column 20 is one past the last column of a 20-wide buffer, so the cursor stays at 3,2.
  console().setCursorPosition(Coord{20, 2});
  EXPECT_EQ(info().cursorPosition, (Coord{3, 2}));
}

TEST_F(Win32ConsoleTest, ARowLandsFromItsOriginWithoutMovingTheCursor) {
  console().setCursorPosition(Coord{1, 1});
  std::vector<CharCell> cells = cellsOf("ab", 0x1F);
  cells.push_back(CharCell{0xE9, 0x4E});
  console().writeOutputRow(cells, Coord{5, 2});
  // The cells on both sides keep the blank 0x07 of a fresh buffer, so exactly three cells were
  // written.
  EXPECT_EQ(cell(4, 2), (CharCell{' ', 0x07}));
  EXPECT_EQ(cell(5, 2), (CharCell{'a', 0x1F}));
  EXPECT_EQ(cell(6, 2), (CharCell{'b', 0x1F}));
  EXPECT_EQ(cell(7, 2), (CharCell{0xE9, 0x4E}));
  EXPECT_EQ(cell(8, 2), (CharCell{' ', 0x07}));
  // A row write leaves the cursor where it was set.
  EXPECT_EQ(info().cursorPosition, (Coord{1, 1}));
}

TEST_F(Win32ConsoleTest, ARowIsClippedAtTheRightEdge) {
  // From column 15 only 5 of the 10 cells fit, so "01234" ends row 1 and row 2 stays blank:
  // nothing wraps.
  console().writeOutputRow(cellsOf("0123456789", 0x1F), Coord{15, 1});
  EXPECT_EQ(rowText(1, 20), "               01234");
  EXPECT_EQ(rowText(2, 20), std::string(20, ' '));
}

TEST_F(Win32ConsoleTest, ARowLongerThanOneChunkLandsWhole) {
  // The row is 600 columns long, long enough to reach the chunk edge the test's name refers to.
  // The letters cycle through a to z, so a chunk written at the wrong offset shows as a shifted
  // run.
  makeBuffer(600, 3);
  std::string text;
  for (int i = 0; i < 600; ++i) text += static_cast<char>('a' + i % 26);
  console().writeOutputRow(cellsOf(text, 0x1F), Coord{0, 1});
  EXPECT_EQ(rowText(1, 600), text);
  EXPECT_EQ(cell(599, 1), (CharCell{static_cast<std::uint8_t>(text.back()), 0x1F}));
}

TEST_F(Win32ConsoleTest, ScrollingMovesEveryRowUpAndBlanksTheBottomRow) {
  for (SHORT y = 0; y < 5; ++y)
    console().writeOutputRow(cellsOf(std::string(20, static_cast<char>('A' + y)), 0x07),
                             Coord{0, y});
  console().setCursorPosition(Coord{2, 4});
  // After one scroll, row 0 holds the B of former row 1, row 3 holds E, and row 4 is blank in the
  // fill's 0x1F.
  console().scrollUpOneRow(CharCell{' ', 0x1F});
  EXPECT_EQ(rowText(0, 20), std::string(20, 'B'));
  EXPECT_EQ(rowText(3, 20), std::string(20, 'E'));
  for (SHORT x = 0; x < 20; ++x) ASSERT_EQ(cell(x, 4), (CharCell{' ', 0x1F})) << x;
  EXPECT_EQ(info().cursorPosition, (Coord{2, 4}));
}

TEST_F(Win32ConsoleTest, ScrollingABufferOfOneRowBlanksIt) {
  // In a one-row buffer there is no row to move up, so blanking the row is the only effect.
  makeBuffer(20, 1);
  console().writeOutputRow(cellsOf("text", 0x07), Coord{0, 0});
  console().scrollUpOneRow(CharCell{' ', 0x1F});
  for (SHORT x = 0; x < 20; ++x) ASSERT_EQ(cell(x, 0), (CharCell{' ', 0x1F})) << x;
}

TEST_F(Win32ConsoleTest, FillsRunRowAfterRowAndStopAtTheEndOfTheBuffer) {
  console().writeOutputRow(cellsOf("keep", 0x2A), Coord{0, 3});
  // 25 z's from 15,2 fill columns 15 to 19 of row 2, and the other 20 fill the whole of row 3 over
  // "keep".
  console().fillOutputCharacter('z', 25, Coord{15, 2});
  EXPECT_EQ(rowText(2, 20), std::string(15, ' ') + "zzzzz");
  EXPECT_EQ(rowText(3, 20), std::string(20, 'z'));
  EXPECT_EQ(cell(0, 3).attributes, 0x2A);  // a character fill keeps the attributes

  // 1000 attributes from 18,3 cover 2 cells of row 3 and 20 of row 4. The buffer ends after these
  // 22 cells, so the fill stops there.
  console().fillOutputAttribute(0x4E, 1000, Coord{18, 3});
  // Column 17 keeps 0x07, because the character fill before left the attributes alone.
  EXPECT_EQ(cell(17, 3), (CharCell{'z', 0x07}));
  EXPECT_EQ(cell(18, 3), (CharCell{'z', 0x4E}));
  EXPECT_EQ(cell(19, 4), (CharCell{' ', 0x4E}));
}

TEST_F(Win32ConsoleTest, TheCursorShapeComesBackAsSet) {
  console().setCursorInfo(CursorInfo{50, false});
  CursorInfo shape;
  ASSERT_TRUE(console().getCursorInfo(shape));
  EXPECT_EQ(shape.size, 50U);
  EXPECT_FALSE(shape.visible);
}

TEST_F(Win32ConsoleTest, TheCursorShapeIsAskedOfStandardOutputWhenTheScreenHasNone) {
  const CONSOLE_CURSOR_INFO shapeOfStdOut{40, TRUE};
  ::SetConsoleCursorInfo(screen_.get(), &shapeOfStdOut);
  // With a null screen, the cursor shape is read through the third handle, standard output, which
  // here is the same buffer shaped to 40.
  Win32Console throughStdOut(Win32ConsoleHandles{nullptr, keyboard_.get(), screen_.get()});
  CursorInfo shape;
  ASSERT_TRUE(throughStdOut.getCursorInfo(shape));
  EXPECT_EQ(shape.size, 40U);

  // With neither handle there is nothing to ask, so the call fails and leaves the out value at 77.
  Win32Console withoutScreen(Win32ConsoleHandles{nullptr, keyboard_.get(), nullptr});
  CursorInfo untouched{77, true};
  EXPECT_FALSE(withoutScreen.getCursorInfo(untouched));
  EXPECT_EQ(untouched.size, 77U);
}

TEST_F(Win32ConsoleTest, PeekingLeavesTheEventQueuedAndReadingTakesIt) {
  INPUT_RECORD focus{};
  focus.EventType = FOCUS_EVENT;
  INPUT_RECORD key{};
  key.EventType = KEY_EVENT;
  key.Event.KeyEvent.bKeyDown = TRUE;
  key.Event.KeyEvent.wRepeatCount = 1;
  key.Event.KeyEvent.wVirtualScanCode = 0x1C;
  key.Event.KeyEvent.uChar.AsciiChar = '\r';
  queue(focus);
  queue(key);

  InputRecord record;
  // A second peek still sees the focus event, because peeking does not remove it; only readInput
  // takes the front record.
  ASSERT_TRUE(console().peekInput(record));
  EXPECT_EQ(record.eventType, InputEventType::focus);
  ASSERT_TRUE(console().peekInput(record));
  EXPECT_EQ(record.eventType, InputEventType::focus);
  console().readInput();
  ASSERT_TRUE(console().peekInput(record));
  EXPECT_EQ(record.eventType, InputEventType::key);
  EXPECT_EQ(record.key.character, '\r');
  EXPECT_EQ(record.key.virtualScanCode, 0x1C);
  console().readInput();
  // Both records are taken, so the queue is empty and peekInput reports false.
  EXPECT_FALSE(console().peekInput(record));
}

/// A key for a console, typed by another thread a moment later.
struct Typing {
  // The test's own frame holds this struct, and the test waits for the thread before it returns,
  // so the thread never reads a freed Typing.
  HANDLE keyboard;
  INPUT_RECORD key;
};

/// The thread's body: a named WINAPI function, since a lambda converts to a
/// pointer of the default calling convention, which 32-bit Windows threads
/// do not use.
DWORD WINAPI typeLater(LPVOID context) {
  auto* what = static_cast<Typing*>(context);
  ::Sleep(200);
  DWORD written = 0;
  // The thread exits with 0 when the key was written and 1 when the write failed.
  return ::WriteConsoleInputA(what->keyboard, &what->key, 1, &written) != FALSE ? 0 : 1;
}

TEST_F(Win32ConsoleTest, TheWaitSleepsUntilAnEventIsQueued) {
  INPUT_RECORD key{};
  key.EventType = KEY_EVENT;
  key.Event.KeyEvent.bKeyDown = TRUE;
  key.Event.KeyEvent.wRepeatCount = 1;
  key.Event.KeyEvent.wVirtualScanCode = 0x1E;
  key.Event.KeyEvent.uChar.AsciiChar = 'a';
  InputRecord record;
  // The queue is empty before the thread starts, so waitForInput has to wait for the key written
  // about 200 ms later.
  ASSERT_FALSE(console().peekInput(record));
  Typing typing{keyboard_.get(), key};
  OwnedHandle typist(::CreateThread(nullptr, 0, typeLater, &typing, 0, nullptr));
  ASSERT_TRUE(typist.valid());
  // The peek that follows checks that the wait did not return before the key arrived.
  console().waitForInput();
  EXPECT_TRUE(console().peekInput(record)) << "woke before the key came";
  ::WaitForSingleObject(typist.get(), INFINITE);
  console().waitForInput();  // a key is queued: back at once
  ASSERT_TRUE(console().peekInput(record));
  EXPECT_EQ(record.key.character, 'a');
  // The key is taken, so the queue is empty again.
  console().readInput();
}

}  // namespace
}  // namespace kestrune::platform
