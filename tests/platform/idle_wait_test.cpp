// The wait for input on a real terminal: it sleeps in the OS and wakes for
// a key, a resize, a continue after a stop, and a terminal that goes away;
// and a signal that comes after the last look at the queue still ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_modes.h"

namespace kestrune::platform {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal held raw as a run holds it, with the console of a run on
// it. The picture goes to /dev/null: only the keyboard matters here.
class IdleWait : public ::testing::Test {
 protected:
  IdleWait() {
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    keyboard_ = ::open(::ttyname(slave_), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    screen_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    modes_ = std::make_unique<TerminalModes>(keyboard_, screen_);
    console_ = std::make_unique<TerminalConsole>(TerminalPorts{screen_, keyboard_, true, 0},
                                                 modes_->requests(), [this] { ++hangUps_; });
    // The first look draws the first picture and leaves nothing to do.
    InputRecord none;
    EXPECT_FALSE(console_->peekInput(none));
  }
  ~IdleWait() override {
    console_.reset();
    modes_.reset();
    for (const int fd : {keyboard_, screen_, slave_, master_})
      if (fd >= 0) ::close(fd);
  }

  // Runs `act` in a child process once the console is asleep in the OS:
  // after a fixed delay a loaded machine may not have got there yet, and a
  // resize taken before the sleep would leave nothing to wake it.
  void later(const std::function<void()>& act) {
    const pid_t sleeper = ::getpid();
    helper_ = ::fork();
    ASSERT_GE(helper_, 0);
    if (helper_ == 0) {
      while (!asleepInTheOs(sleeper)) std::this_thread::sleep_for(1ms);
      act();
      ::_exit(0);
    }
  }
  // Whether `process` is blocked in the OS: the only call of a look-and-wait
  // that blocks is the wait itself.
  static bool asleepInTheOs(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    const std::size_t afterName = fields.rfind(") ");
    if (afterName == std::string::npos) return true;  // no /proc to tell: act at once
    return fields.compare(afterName + 2, 1, "S") == 0;
  }
  void reapHelper() {
    if (helper_ > 0) ::waitpid(helper_, nullptr, 0);
    helper_ = -1;
  }
  bool keyQueued() {
    InputRecord record;
    return console_->peekInput(record) && record.key.character == 'k';
  }

  int master_ = -1;
  int slave_ = -1;
  int keyboard_ = -1;
  int screen_ = -1;
  int hangUps_ = 0;
  pid_t helper_ = -1;
  std::unique_ptr<TerminalModes> modes_;
  std::unique_ptr<TerminalConsole> console_;
};

TEST_F(IdleWait, WakesForAKey) {
  later([this] { [[maybe_unused]] const auto sent = ::write(master_, "k", 1); });
  console_->waitForInput();
  EXPECT_TRUE(keyQueued()) << "woke before the key came";
  reapHelper();
}

TEST_F(IdleWait, ReturnsAtOnceWhenAKeyIsAlreadyThere) {
  ASSERT_EQ(::write(master_, "k", 1), 1);
  console_->waitForInput();
  EXPECT_TRUE(keyQueued());
}

TEST_F(IdleWait, WakesForAResize) {
  const pid_t self = ::getpid();
  later([self] { ::kill(self, SIGWINCH); });
  console_->waitForInput();
  EXPECT_EQ(modes_->requests().resize, 1);
  EXPECT_FALSE(keyQueued());
  reapHelper();
}

TEST_F(IdleWait, WakesForAContinueThatOwesARepaint) {
  const pid_t self = ::getpid();
  later([self] { ::kill(self, SIGCONT); });
  console_->waitForInput();
  EXPECT_EQ(modes_->requests().repaint, 1);
  reapHelper();
}

// A signal held back between the last look and the sleep: pending, its
// handler not yet run. The sleep must let it in and end at once.
TEST_F(IdleWait, SignalSentJustBeforeTheSleepIsNotLost) {
  for (const int signal : {SIGWINCH, SIGCONT}) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigset_t before;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &only, &before), 0);
    ::raise(signal);
    ASSERT_EQ(modes_->requests().resize + modes_->requests().repaint, 0);
    console_->waitForInput();
    EXPECT_EQ(modes_->requests().resize + modes_->requests().repaint, 1) << signal;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    modes_->requests().resize = 0;
    modes_->requests().repaint = 0;
  }
}

TEST_F(IdleWait, WakesWhenTheTerminalGoesAway) {
  ::close(master_);
  master_ = -1;
  console_->waitForInput();
  EXPECT_FALSE(keyQueued());
  EXPECT_EQ(hangUps_, 1);
}

}  // namespace
}  // namespace kestrune::platform
