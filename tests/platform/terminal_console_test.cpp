#include "platform/posix/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/repainting_file_system.h"
#include "read_until.h"
#include "support/refusing_file_system.h"
#include "support/temp_directory.h"
#include "support/terminal_model.h"
#include "support/test_keys.h"

namespace kestrune::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TerminalModel;

void writeBytes(int fd, std::string_view bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::optional<InputRecord> peek(Console& console) {
  InputRecord record;
  if (!console.peekInput(record)) return std::nullopt;
  return record;
}

// A console whose screen is a socket that keeps each write as one message,
// so a test sees how many writes a look made, and whose keyboard is a pipe.
// Every write also reaches a terminal model, which keeps the picture.
class TerminalConsoleTest : public ::testing::Test {
 protected:
  explicit TerminalConsoleTest(std::size_t typedAhead = 0) {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, screen_), 0);
    EXPECT_EQ(::pipe2(keyboard_, O_NONBLOCK | O_CLOEXEC), 0);
    console_ = std::make_unique<TerminalConsole>(
        TerminalPorts{screen_[0], keyboard_[0], true, typedAhead}, requests_,
        [this] { ++hangUps_; }, [this] { return now_; });
  }
  ~TerminalConsoleTest() override {
    console_.reset();
    for (const int fd : {screen_[0], screen_[1], keyboard_[0], keyboard_[1]})
      if (fd >= 0) ::close(fd);
  }

  void type(std::string_view bytes) { writeBytes(keyboard_[1], bytes); }

  // The writes the console made since the last call, one string each.
  std::vector<std::string> writes() {
    std::vector<std::string> messages;
    std::vector<char> buffer(1 << 20);
    for (;;) {
      const ssize_t got = ::recv(screen_[1], buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (got < 0) return messages;
      messages.emplace_back(buffer.data(), static_cast<std::size_t>(got));
      terminal_.feed(messages.back());
      EXPECT_FALSE(terminal_.faulty()) << terminal_.fault();
    }
  }

  /// Shows the first picture, then puts `glyph` at `at` in the buffer,
  /// which shows nothing yet; returns the picture the terminal should show
  /// once it does.
  std::u32string firstPictureThenOneCell(char glyph, Coord at) {
    peek(*console_);
    writes();
    std::u32string expected = terminal_.text();
    expected[static_cast<std::size_t>(at.y * 80 + at.x)] = static_cast<char32_t>(glyph);
    const CharCell cell{static_cast<std::uint8_t>(glyph), 0x07};
    console_->writeOutputRow({&cell, 1}, at);
    return expected;
  }

  int screen_[2] = {-1, -1};
  int keyboard_[2] = {-1, -1};
  TerminalRequests requests_;
  int hangUps_ = 0;
  TerminalModel terminal_{80, 25};
  Clock::time_point now_{};
  std::unique_ptr<TerminalConsole> console_;
};

TEST_F(TerminalConsoleTest, ScreenOfUnknownSizeIs80By25WithWindowOnAll) {
  ScreenBufferInfo info;
  ASSERT_TRUE(console_->getScreenBufferInfo(info));
  EXPECT_EQ(info.size, (Coord{80, 25}));
  EXPECT_EQ(info.window.right, 79);
  EXPECT_EQ(info.window.bottom, 24);
}

TEST_F(TerminalConsoleTest, ConsoleCallsThemselvesDrawNothing) {
  const CharCell cells[] = {{'h', 0x1F}, {'i', 0x1F}};
  console_->writeOutputRow(cells, {0, 0});
  console_->fillOutputAttribute(0x1F, 2000, {0, 0});
  console_->setCursorPosition({3, 3});
  EXPECT_TRUE(writes().empty());
}

TEST_F(TerminalConsoleTest, FirstLookDrawsEveryCellInOneWrite) {
  const CharCell cells[] = {{'h', 0x07}, {'i', 0x07}};
  console_->writeOutputRow(cells, {0, 0});
  EXPECT_FALSE(peek(*console_));
  const auto sent = writes();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(terminal_.text(), U"hi" + std::u32string(80 * 25 - 2, U' '));
}

TEST_F(TerminalConsoleTest, FullScreenOfOneColourIsOneCheapWrite) {
  peek(*console_);
  writes();
  console_->fillOutputCharacter('#', 80 * 25, {0, 0});
  console_->fillOutputAttribute(0x1F, 80 * 25, {0, 0});
  peek(*console_);
  const auto sent = writes();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_LE(static_cast<double>(sent[0].size()), 1.3 * 80 * 25);
  EXPECT_EQ(terminal_.text(), std::u32string(80 * 25, U'#'));
  EXPECT_EQ(terminal_.at(0, 0).colours, 0x1F);
  EXPECT_EQ(terminal_.at(79, 24).colours, 0x1F);
}

TEST_F(TerminalConsoleTest, LookWithNothingNewWritesNothing) {
  peek(*console_);
  writes();
  for (int i = 0; i < 3; ++i) peek(*console_);
  EXPECT_TRUE(writes().empty());
}

TEST_F(TerminalConsoleTest, HiddenCursorIsHiddenOnTheTerminal) {
  peek(*console_);
  writes();
  console_->setCursorInfo({25, false});
  peek(*console_);
  const auto sent = writes();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_FALSE(terminal_.cursorVisible());
}

TEST_F(TerminalConsoleTest, TypedKeyIsAPressThenARelease) {
  type("a");
  auto record = peek(*console_);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->key.keyDown);
  EXPECT_EQ(record->key.character, 'a');
  EXPECT_EQ(record->key.virtualScanCode, 0x1E);
  console_->readInput();
  record = peek(*console_);
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->key.keyDown);
  console_->readInput();
  EXPECT_FALSE(peek(*console_));
}

TEST_F(TerminalConsoleTest, SequenceSplitAcrossReadsIsOneKey) {
  type("\x1b[");
  EXPECT_FALSE(peek(*console_));
  type("A");
  const auto record = peek(*console_);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->key.virtualScanCode, 0x48);
  EXPECT_EQ(record->key.controlKeyState, KEY_STATE_ENHANCED);
}

TEST_F(TerminalConsoleTest, EscIsTheEscKeyFiftyMillisecondsOn) {
  type("\x1b");
  EXPECT_FALSE(peek(*console_));
  now_ += 49ms;
  EXPECT_FALSE(peek(*console_));
  now_ += 1ms;
  const auto record = peek(*console_);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->key.character, 27);
  EXPECT_EQ(record->key.virtualScanCode, 0x01);
}

TEST_F(TerminalConsoleTest, KeyboardAtItsEndIsAHangUp) {
  ::close(keyboard_[1]);
  keyboard_[1] = -1;
  EXPECT_FALSE(peek(*console_));
  EXPECT_EQ(hangUps_, 1);
  EXPECT_FALSE(peek(*console_));
  EXPECT_EQ(hangUps_, 1);
}

TEST_F(TerminalConsoleTest, RepaintRequestDrawsEveryCellAgain) {
  peek(*console_);
  writes();
  terminal_ = TerminalModel(80, 25);  // the picture is lost
  requests_.repaint = 1;
  peek(*console_);
  const auto sent = writes();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_TRUE(terminal_.everyCellDrawn());
  EXPECT_EQ(requests_.repaint, 0);
}

// A write that fails (the prompt, a menu row, the final clear) is not taken
// as shown: the next drawing sends every cell again.
TEST_F(TerminalConsoleTest, AFailedScreenWriteIsDrawnAgainByTheNextRepaint) {
  const std::u32string expected = firstPictureThenOneCell('w', {7, 3});
  const int socket = ::dup(screen_[0]);
  const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::dup2(readOnly, screen_[0]), screen_[0]);  // writes now fail with EBADF
  EXPECT_FALSE(console_->repaint());
  ASSERT_EQ(::dup2(socket, screen_[0]), screen_[0]);
  ::close(socket);
  ::close(readOnly);
  EXPECT_TRUE(writes().empty());
  terminal_ = TerminalModel(80, 25);  // whatever part of the picture arrived is not known
  EXPECT_TRUE(console_->repaint());
  EXPECT_EQ(writes().size(), 1U);
  EXPECT_TRUE(terminal_.everyCellDrawn());
  EXPECT_EQ(terminal_.text(), expected);
}

TEST_F(TerminalConsoleTest, EndOfRunRepaintSendsTheLastChanges) {
  const std::u32string expected = firstPictureThenOneCell('q', {0, 0});
  console_->repaint();
  const auto sent = writes();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(terminal_.text(), expected);
}

TEST_F(TerminalConsoleTest, LookAtAnEmptyQueueNeverWaits) {
  EXPECT_FALSE(peek(*console_));  // a look that waited for a key would never return
  type("a");
  EXPECT_TRUE(peek(*console_));
}

// A paste far larger than the queue: the queue never holds more than its
// room, and every key still comes, once, in the order typed.
TEST_F(TerminalConsoleTest, APasteWaitsInTheOsWhileTheQueueIsFull) {
  constexpr std::size_t PASTED = 3 * TerminalConsole::KEY_QUEUE_ROOM + 7;
  std::string paste(PASTED, ' ');
  for (std::size_t i = 0; i < PASTED; ++i) paste[i] = static_cast<char>('a' + i % 26);
  type(paste);
  std::string pressed;
  std::size_t mostQueued = 0;
  while (const auto record = peek(*console_)) {
    mostQueued = std::max(mostQueued, console_->buffer().queuedInputCount());
    if (record->key.keyDown) pressed.push_back(static_cast<char>(record->key.character));
    console_->readInput();
  }
  EXPECT_LE(mostQueued, TerminalConsole::KEY_QUEUE_ROOM);
  EXPECT_EQ(pressed, paste);
}

// An Esc held when the queue filled: the bytes behind it are still in the
// OS, so the quiet time must not make it a lone Esc key.
TEST_F(TerminalConsoleTest, AHeldEscIsNotLetGoWhileBytesWaitUnread) {
  std::string typed(TerminalConsole::KEY_QUEUE_ROOM / 2 - 1, 'x');
  typed += "\x1b[A";
  type(typed);
  ASSERT_TRUE(peek(*console_));  // the queue is full; ESC is held, "[A" waits in the OS
  now_ += KeyDecoder::ESC_TIMEOUT * 2;
  std::vector<std::uint16_t> scans;
  while (const auto record = peek(*console_)) {
    if (record->key.keyDown && record->key.character != 'x')
      scans.push_back(record->key.virtualScanCode);
    console_->readInput();
  }
  EXPECT_EQ(scans, std::vector<std::uint16_t>{0x48}) << "the Up arrow, not Esc, [ and A";
}

TEST_F(TerminalConsoleTest, WaitLetsAHeldEscGoWhenItIsDue) {
  type("\x1b");
  console_->waitForInput();  // the ESC alone: nothing to report yet, so it sleeps until due
  now_ += KeyDecoder::ESC_TIMEOUT;
  const auto record = peek(*console_);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->key.character, 27);
}

// The characters of the key-down events the console reports, in order.
std::string pressedCharacters(Console& console) {
  std::string pressed;
  while (const auto record = peek(console)) {
    if (record->key.keyDown) pressed.push_back(static_cast<char>(record->key.character));
    console.readInput();
  }
  return pressed;
}

// Two bytes were typed before the terminal went raw: LF among them was the
// Enter key, turned into LF by cooked mode. After them LF is Ctrl+J.
class TypedAheadConsoleTest : public TerminalConsoleTest {
 protected:
  TypedAheadConsoleTest() : TerminalConsoleTest(2) {}
};

TEST_F(TypedAheadConsoleTest, LfTypedBeforeRawModeIsEnter) {
  type("x\n\n");
  EXPECT_EQ(pressedCharacters(*console_), "x\r\n");
}

TEST_F(TypedAheadConsoleTest, CookedBytesCountAcrossReads) {
  type("\n");
  EXPECT_EQ(pressedCharacters(*console_), "\r");
  type("\n\n");
  EXPECT_EQ(pressedCharacters(*console_), "\r\n");
}

TEST_F(TypedAheadConsoleTest, EnterTypedEarlyIsTheEnterKey) {
  type("\n");
  const auto record = peek(*console_);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->key.virtualScanCode, 0x1C);
  EXPECT_EQ(record->key.controlKeyState, 0U);
}

// The file system in front of which the terminal is brought up to date.
class RepaintingFilesTest : public TerminalConsoleTest {
 protected:
  RepaintingFilesTest() : files_(refusing_, *console_) {}
  void callTheFileSystem() {
    files_.createFile("kest.cfg", READ_ACCESS, 0, true, OPEN_ONLY_EXISTING, ATTRIBUTES_NORMAL);
  }
  testing::RefusingFileSystem refusing_;
  RepaintingFileSystem files_;
};

TEST_F(RepaintingFilesTest, FileCallShowsTheScreenFirst) {
  const std::u32string expected = firstPictureThenOneCell('w', {2, 2});
  callTheFileSystem();
  const auto sent = writes();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(terminal_.text(), expected);
  EXPECT_EQ(files_.getLastError(), os_error::ACCESS_DENIED) << "the call itself went through";
}

TEST_F(RepaintingFilesTest, RepaintWithNothingChangedWritesNothing) {
  callTheFileSystem();
  writes();
  for (int i = 0; i < 1000; ++i) callTheFileSystem();
  EXPECT_TRUE(writes().empty());
}

// The program's own files are told apart through the decorator too, so a
// run never waits for a file it holds itself.
TEST_F(TerminalConsoleTest, RepaintingFilesTellTheRunsOwnFile) {
  testing::TempDirectory directory;
  const std::string name = directory.write("t.txt", "old");
  PosixFileSystem real;
  RepaintingFileSystem files(real, *console_);
  const FileHandle held =
      files.createFile(name.c_str(), WRITE_ACCESS, 0, true, OPEN_OR_CREATE, ATTRIBUTES_NORMAL);
  ASSERT_NE(held, INVALID_FILE_HANDLE);
  EXPECT_TRUE(files.isSameFile(held, name.c_str()));
  EXPECT_FALSE(files.isSameFile(held, directory.write("other.txt", "").c_str()));
  files.closeHandle(held);
}

class ResizedTerminal : public ::testing::Test {
 protected:
  ResizedTerminal() {
    winsize size{};
    size.ws_col = 40;
    size.ws_row = 10;
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    EXPECT_EQ(::pipe2(keyboard_, O_NONBLOCK | O_CLOEXEC), 0);
    console_ = std::make_unique<TerminalConsole>(TerminalPorts{slave_, keyboard_[0], true},
                                                 requests_, [] {});
  }
  ~ResizedTerminal() override {
    console_.reset();
    for (const int fd : {master_, slave_, keyboard_[0], keyboard_[1]}) ::close(fd);
  }

  void resizeTo(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
    requests_.resize = 1;  // what SIGWINCH does
  }

  int master_ = -1;
  int slave_ = -1;
  int keyboard_[2] = {-1, -1};
  TerminalRequests requests_;
  std::unique_ptr<TerminalConsole> console_;
};

TEST_F(ResizedTerminal, BufferTakesTheTerminalsSize) {
  ScreenBufferInfo info;
  ASSERT_TRUE(console_->getScreenBufferInfo(info));
  EXPECT_EQ(info.size, (Coord{40, 10}));
}

TEST_F(ResizedTerminal, ShrinkKeepsTopLeftAndClampsCursor) {
  const CharCell cell{'K', 0x1F};
  console_->writeOutputRow({&cell, 1}, {0, 0});
  console_->setCursorPosition({39, 9});
  resizeTo(20, 5);
  ScreenBufferInfo info;
  ASSERT_TRUE(console_->getScreenBufferInfo(info));
  EXPECT_EQ(info.size, (Coord{20, 5}));
  EXPECT_EQ(info.cursorPosition, (Coord{19, 4}));
  EXPECT_EQ(info.window.right, 19);
  EXPECT_EQ(info.window.bottom, 4);
  EXPECT_EQ(console_->buffer().cell(0, 0), cell);
}

// A terminal of `width` x `height` that was shown `bytes`.
TerminalModel terminalShowing(int width, int height, const std::string& bytes) {
  TerminalModel terminal(width, height);
  terminal.feed(bytes);
  return terminal;
}

TEST_F(ResizedTerminal, NextLookRepaintsEveryCell) {
  peek(*console_);
  readUntil(master_,
            [](const std::string& seen) { return terminalShowing(40, 10, seen).everyCellDrawn(); });
  resizeTo(60, 20);
  peek(*console_);
  const std::string seen = readUntil(
      master_, [](const std::string& s) { return terminalShowing(60, 20, s).everyCellDrawn(); });
  const TerminalModel terminal = terminalShowing(60, 20, seen);
  EXPECT_FALSE(terminal.faulty()) << terminal.fault();
  EXPECT_TRUE(terminal.everyCellDrawn());
  EXPECT_FALSE(terminal.autoWrap());
}

// Many resizes in a row, growing and shrinking: after each the buffer is the
// terminal's size with the first cell kept and the cursor inside, and the
// one repaint after them draws the last size whole.
TEST_F(ResizedTerminal, AStormOfResizesEndsInOnePictureOfTheLastSize) {
  const CharCell cell{'K', 0x1F};
  console_->writeOutputRow({&cell, 1}, {0, 0});
  unsigned seed = 7;
  int columns = 40;
  int rows = 10;
  for (int i = 0; i < 200; ++i) {
    seed = seed * 1103515245U + 12345U;
    columns = 1 + static_cast<int>((seed >> 8) % 300U);
    rows = 1 + static_cast<int>((seed >> 20) % 100U);
    resizeTo(columns, rows);
    console_->setCursorPosition(
        {static_cast<std::int16_t>(columns - 1), static_cast<std::int16_t>(rows - 1)});
    ScreenBufferInfo info;
    ASSERT_TRUE(console_->getScreenBufferInfo(info));
    ASSERT_EQ(info.size,
              (Coord{static_cast<std::int16_t>(columns), static_cast<std::int16_t>(rows)}));
    ASSERT_EQ(console_->buffer().cell(0, 0), cell);
  }
  peek(*console_);
  const std::string seen = readUntil(master_, [&](const std::string& s) {
    return terminalShowing(columns, rows, s).everyCellDrawn();
  });
  const TerminalModel terminal = terminalShowing(columns, rows, seen);
  EXPECT_FALSE(terminal.faulty()) << terminal.fault();
  EXPECT_TRUE(terminal.everyCellDrawn());
}

}  // namespace
}  // namespace kestrune::platform
