// The POSIX back end with a signal interrupting every other call it makes
// that a signal can cut short: open, read, write, poll, flock and the
// terminal's queries fail with EINTR first, then do their work. Every operation must come out as
// without the signals. Its own program, since it stands in for those C library calls for everything
// in it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <ctime>
#include <memory>
#include <string>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/screen_renderer.h"
#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_modes.h"
#include "platform/posix/write_all.h"
#include "read_until.h"
#include "support/temp_directory.h"

namespace {

// Which calls a signal cuts short: with `interrupting` set, every other one.
struct Interruptions {
  bool interrupting = false;
  bool cutNext = true;
  int count = 0;
  bool failNextWrite = false;  ///< the next write fails with EIO, as a broken terminal's

  bool cut() {
    if (!interrupting) return false;
    cutNext = !cutNext;
    if (cutNext) return false;
    ++count;
    return true;
  }
};
Interruptions interruptions;

/// Turns the interruptions on for as long as it lives.
class InterruptedScope {
 public:
  InterruptedScope() {
    interruptions = {};
    interruptions.interrupting = true;
  }
  ~InterruptedScope() { interruptions.interrupting = false; }
  InterruptedScope(const InterruptedScope&) = delete;
  InterruptedScope& operator=(const InterruptedScope&) = delete;
};

long interrupted() {
  errno = EINTR;
  return -1;
}

}  // namespace

// The stand-ins: the system calls themselves, after an interruption when it is due.
extern "C" {
ssize_t read(int fd, void* buffer, size_t size) {
  if (interruptions.cut()) return interrupted();
  return syscall(SYS_read, fd, buffer, size);
}
ssize_t write(int fd, const void* bytes, size_t size) {
  if (interruptions.failNextWrite) {
    interruptions.failNextWrite = false;
    errno = EIO;
    return -1;
  }
  if (interruptions.cut()) return interrupted();
  return syscall(SYS_write, fd, bytes, size);
}
int open(const char* name, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list rest;
    va_start(rest, flags);
    mode = static_cast<mode_t>(va_arg(rest, int));
    va_end(rest);
  }
  if (interruptions.cut()) return static_cast<int>(interrupted());
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, name, flags, mode));
}
int poll(pollfd* fds, nfds_t count, int timeoutMs) {
  if (interruptions.cut()) return static_cast<int>(interrupted());
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L};
  return static_cast<int>(
      syscall(SYS_ppoll, fds, count, timeoutMs < 0 ? nullptr : &timeout, nullptr, 0));
}
int flock(int fd, int operation) {
  if (interruptions.cut()) return static_cast<int>(interrupted());
  return static_cast<int>(syscall(SYS_flock, fd, operation));
}
// The terminal's queries: its modes, whether it is one, its size and what
// waits on it.
int tcgetattr(int fd, termios* modes) noexcept {
  if (interruptions.cut()) return static_cast<int>(interrupted());
  return static_cast<int>(syscall(SYS_ioctl, fd, TCGETS, modes));
}
int isatty(int fd) noexcept {
  termios modes{};
  if (interruptions.cut()) {
    errno = EINTR;
    return 0;
  }
  return syscall(SYS_ioctl, fd, TCGETS, &modes) == 0 ? 1 : 0;
}
int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list rest;
  va_start(rest, request);
  void* argument = va_arg(rest, void*);
  va_end(rest);
  if (interruptions.cut()) return static_cast<int>(interrupted());
  return static_cast<int>(syscall(SYS_ioctl, fd, request, argument));
}
}

namespace kestrune::platform {
namespace {

TEST(InterruptedCalls, AFileIsWrittenAndReadBackWhole) {
  testing::TempDirectory dir;
  const std::string name = dir.file("t.txt");
  const std::string text = "every byte, once\r\n";
  PosixFileSystem files;
  const InterruptedScope signals;
  const FileHandle out =
      files.createFile(name.c_str(), WRITE_ACCESS, 0, false, OPEN_OR_CREATE, ATTRIBUTES_NORMAL);
  ASSERT_NE(out, INVALID_FILE_HANDLE);
  EXPECT_EQ(files.writeFile(out, text.data(), static_cast<std::uint32_t>(text.size())),
            text.size());
  EXPECT_TRUE(files.closeHandle(out));
  const FileHandle in = files.createFile(name.c_str(), READ_ACCESS, SHARE_READING, false,
                                         OPEN_ONLY_EXISTING, ATTRIBUTES_NORMAL);
  ASSERT_NE(in, INVALID_FILE_HANDLE);
  std::string back(64, '\0');
  back.resize(files.readFile(in, back.data(), static_cast<std::uint32_t>(back.size())));
  EXPECT_TRUE(files.closeHandle(in));
  EXPECT_EQ(back, text);
  EXPECT_GT(interruptions.count, 3) << "the open, lock, write and read were each cut short";
}

TEST(InterruptedCalls, WritesTakeEveryByte) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    const InterruptedScope signals;
    EXPECT_EQ(writeAll(ends[1], "all of it").written, 9U);
    EXPECT_EQ(writeWithoutWaiting(ends[1], "restore").written, 7U);
    EXPECT_GT(interruptions.count, 2);
  }
  ::close(ends[1]);
  std::string seen(32, '\0');
  seen.resize(static_cast<std::size_t>(::read(ends[0], seen.data(), seen.size())));
  ::close(ends[0]);
  EXPECT_EQ(seen, "all of itrestore");
}

TEST(InterruptedCalls, EveryTypedKeyIsQueued) {
  int keyboard[2];
  ASSERT_EQ(::pipe2(keyboard, O_NONBLOCK | O_CLOEXEC), 0);
  const int screen = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  TerminalRequests requests;
  TerminalConsole console({screen, keyboard[0], true, 0}, requests, [] {});
  ASSERT_EQ(::write(keyboard[1], "abc", 3), 3);
  std::string pressed;
  {
    const InterruptedScope signals;
    InputRecord record;
    while (console.peekInput(record)) {
      if (record.key.keyDown) pressed.push_back(static_cast<char>(record.key.character));
      console.readInput();
    }
    EXPECT_GT(interruptions.count, 0);
  }
  EXPECT_EQ(pressed, "abc");
  for (const int fd : {keyboard[0], keyboard[1], screen}) ::close(fd);
}

// A query of the terminal cut short by a signal says nothing about the
// terminal: it is asked again, never taken for a missing terminal, for
// modes that cannot be read or for a size of none.
TEST(InterruptedCalls, TerminalQueriesAreAskedAgain) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const winsize size{30, 100, 0, 0};
  ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
  termios found{};
  ASSERT_EQ(::tcgetattr(slave, &found), 0);
  // Typed before raw mode, and through the line discipline before the run starts.
  ASSERT_EQ(::write(master, "x\r", 2), 2);
  pollfd typed{slave, POLLIN, 0};
  ASSERT_EQ(::poll(&typed, 1, 10000), 1);
  {
    const InterruptedScope signals;
    EXPECT_EQ(rowBreakOf(slave), RowBreak::lf) << "a pty adds CR before LF as found";
    EXPECT_EQ(terminalSize(slave), (Coord{100, 30}));
    TerminalModes modes(slave, slave);
    EXPECT_TRUE(modes.isRaw()) << "the modes were read, set and read back";
    EXPECT_EQ(modes.typedAhead(), 2U);
    modes.restore();
    EXPECT_GT(interruptions.count, 5);
  }
  termios now{};
  ASSERT_EQ(::tcgetattr(slave, &now), 0);
  EXPECT_EQ(now.c_lflag, found.c_lflag);
  EXPECT_EQ(now.c_iflag, found.c_iflag);
  ::close(master);
  ::close(slave);
}

// One failed write of the restore must not leave the terminal without its
// automatic margins, colours or cursor: the write is made once more.
TEST(InterruptedCalls, AFailedRestoreWriteIsMadeOnceMore) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    TerminalModes modes(slave, slave);
    ASSERT_TRUE(modes.isRaw());
    const InterruptedScope signals;
    interruptions.failNextWrite = true;
    modes.restore();
    EXPECT_FALSE(interruptions.failNextWrite) << "the restore wrote nothing";
  }
  const std::string restore{TERMINAL_RESTORE};
  EXPECT_EQ(readUntilFound(master, restore), restore);
  ::close(master);
  ::close(slave);
}

}  // namespace
}  // namespace kestrune::platform
