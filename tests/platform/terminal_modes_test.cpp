#include "platform/posix/terminal_modes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix/screen_renderer.h"
#include "platform/posix/signal_actions.h"
#include "read_until.h"

namespace kestrune::platform {
namespace {

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool isRaw(const termios& modes) {
  return (modes.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 &&
         (modes.c_iflag & (IXON | ICRNL | INLCR | IGNCR)) == 0 && modes.c_cc[VMIN] == 1;
}

void writeAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A pseudo-terminal in the modes a shell would leave it in.
class PseudoTerminal : public ::testing::Test {
 protected:
  PseudoTerminal() {
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(::tcgetattr(slave_, &found_), 0);
  }
  ~PseudoTerminal() override {
    ::close(master_);
    ::close(slave_);
  }
  termios modesNow() const {
    termios modes{};
    EXPECT_EQ(::tcgetattr(slave_, &modes), 0);
    return modes;
  }

  int master_ = -1;
  int slave_ = -1;
  termios found_{};
};

TEST_F(PseudoTerminal, RawWhileAliveAndAsFoundAfter) {
  {
    TerminalModes modes(slave_, slave_);
    const termios during = modesNow();
    EXPECT_TRUE(isRaw(during));
    EXPECT_EQ(during.c_oflag, found_.c_oflag) << "output processing is left alone";
  }
  EXPECT_TRUE(sameModes(modesNow(), found_));
  const std::string restore{TERMINAL_RESTORE};
  EXPECT_NE(readUntilFound(master_, restore).find(restore), std::string::npos);
}

struct OutputCase {
  bool addsCrBeforeLf;  ///< ONLCR, with OPOST on as a shell leaves it
  RowBreak chosen;
};

class LineEnds : public PseudoTerminal, public ::testing::WithParamInterface<OutputCase> {};

// The row break chosen from the terminal's own output modes reaches it as
// exactly CR LF, and those modes stay as found during the run.
TEST_P(LineEnds, ReachTheTerminalAsExactlyCrLf) {
  ASSERT_NE(found_.c_oflag & OPOST, 0U) << "a shell's terminal processes output";
  termios modes = found_;
  if (GetParam().addsCrBeforeLf)
    modes.c_oflag |= ONLCR;
  else
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &modes), 0);
  const RowBreak rowBreak = rowBreakOf(slave_);
  EXPECT_EQ(rowBreak, GetParam().chosen);

  TerminalModes run(slave_, slave_);
  ASSERT_TRUE(run.isRaw());
  EXPECT_EQ(modesNow().c_oflag, modes.c_oflag) << "output processing is left alone";
  ScreenFrame frame;
  frame.width = 1;
  frame.height = 2;
  frame.cells = {CharCell{'a', 0x07}, CharCell{'b', 0x07}};
  std::string bytes;
  ScreenRenderer(GlyphEncoding::utf8, rowBreak).render(frame, bytes);
  writeAll(slave_, bytes);
  const std::string lastBytes = "\x1b[?25h";
  EXPECT_EQ(readUntilFound(master_, lastBytes),
            "\x1b[0m\x1b[?7l\x1b[H\x1b[39;49ma\r\nb\x1b[1;1H" + lastBytes);
}

INSTANTIATE_TEST_SUITE_P(OutputModes, LineEnds,
                         ::testing::Values(OutputCase{true, RowBreak::lf},
                                           OutputCase{false, RowBreak::crLf}));

TEST_F(PseudoTerminal, RestoreTwiceIsRestoreOnce) {
  TerminalModes modes(slave_, slave_);
  modes.restore();
  EXPECT_TRUE(sameModes(modesNow(), found_));
  modes.restore();
  EXPECT_TRUE(sameModes(modesNow(), found_));
}

TEST_F(PseudoTerminal, InterruptQuitAndWriteFailureSignalsAreIgnoredWhileAlive) {
  constexpr int IGNORED[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ};
  struct sigaction before[std::size(IGNORED)]{};
  for (std::size_t i = 0; i < std::size(IGNORED); ++i) ::sigaction(IGNORED[i], nullptr, &before[i]);
  {
    TerminalModes modes(slave_, slave_);
    for (const int signal : IGNORED) ::raise(signal);
  }
  for (std::size_t i = 0; i < std::size(IGNORED); ++i) {
    struct sigaction after {};
    ::sigaction(IGNORED[i], nullptr, &after);
    EXPECT_EQ(after.sa_handler, before[i].sa_handler) << sigabbrev_np(IGNORED[i]);
  }
}

TEST_F(PseudoTerminal, WriteToAPipeWithoutReaderIsAnErrorWhileAlive) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ::close(pipeFds[0]);
  TerminalModes modes(slave_, slave_);
  errno = 0;
  EXPECT_EQ(::write(pipeFds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(pipeFds[1]);
}

// ---------------------------------------------- a terminal refusing its modes

/// What the stand-in mode calls refuse next; the rest reaches the terminal.
struct ModeFaults {
  int readsAllowed = 1000;  ///< reads that still succeed; those after fail
  int setFailures = 0;
  bool setsIgnored = false;  ///< a set reports success and changes nothing
  int setCalls = 0;
};
ModeFaults modeFaults;

int faultyGetModes(int fd, termios* modes) {
  if (modeFaults.readsAllowed-- <= 0) {
    errno = EIO;
    return -1;
  }
  return ::tcgetattr(fd, modes);
}

int faultySetModes(int fd, int when, const termios* modes) {
  ++modeFaults.setCalls;
  if (modeFaults.setFailures > 0) {
    --modeFaults.setFailures;
    errno = EIO;
    return -1;
  }
  return modeFaults.setsIgnored ? 0 : ::tcsetattr(fd, when, modes);
}

constexpr TerminalCalls FAULTY_CALLS{faultyGetModes, faultySetModes};

/// Whether the master side receives anything within a short while.
bool masterReceives(int master) {
  pollfd ready{master, POLLIN, 0};
  return ::poll(&ready, 1, 200) == 1;
}

struct StartFault {
  const char* what;
  ModeFaults faults;
};

class ModesRefused : public PseudoTerminal, public ::testing::WithParamInterface<StartFault> {};

TEST_P(ModesRefused, LeavesTheTerminalAsFoundAndSaysSo) {
  modeFaults = GetParam().faults;
  {
    TerminalModes modes(slave_, slave_, FAULTY_CALLS);
    EXPECT_FALSE(modes.isRaw());
    EXPECT_TRUE(sameModes(modesNow(), found_));
  }
  EXPECT_TRUE(sameModes(modesNow(), found_));
  EXPECT_FALSE(masterReceives(master_)) << "a run that cannot start draws nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Start, ModesRefused,
    ::testing::Values(StartFault{"ModesCannotBeRead", {.readsAllowed = 0}},
                      StartFault{"RawModesCannotBeSet", {.setFailures = 1}},
                      StartFault{"RawModesSetWithoutEffect", {.setsIgnored = true}},
                      StartFault{"RawModesCannotBeReadBack", {.readsAllowed = 1}}),
    [](const ::testing::TestParamInfo<StartFault>& fault) {
      return std::string(fault.param.what);
    });

TEST_F(PseudoTerminal, TheModesCallsInForceGiveRawMode) {
  modeFaults = {};
  TerminalModes modes(slave_, slave_, FAULTY_CALLS);
  EXPECT_TRUE(modes.isRaw());
  EXPECT_TRUE(isRaw(modesNow()));
}

TEST_F(PseudoTerminal, AFailedRestoreIsTriedOnceMore) {
  for (const int failures : {1, 2}) {
    modeFaults = {};
    TerminalModes modes(slave_, slave_, FAULTY_CALLS);
    ASSERT_TRUE(modes.isRaw());
    modeFaults.setCalls = 0;
    modeFaults.setFailures = failures;
    modes.restore();
    EXPECT_EQ(modeFaults.setCalls, 2) << failures;
    EXPECT_EQ(sameModes(modesNow(), found_), failures == 1) << failures;
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &found_), 0);
  }
}

// Waits until the slave side has a whole line to read, so that what the
// master typed has been through the line discipline.
bool lineWaiting(int slave) {
  pollfd ready{slave, POLLIN, 0};
  return ::poll(&ready, 1, 10000) == 1;
}

TEST_F(PseudoTerminal, KeysTypedBeforeRawModeAreCounted) {
  writeAll(master_, "ab\r");  // cooked mode makes it "ab\n"
  ASSERT_TRUE(lineWaiting(slave_));
  TerminalModes modes(slave_, slave_);
  EXPECT_EQ(modes.typedAhead(), 3U);
}

TEST_F(PseudoTerminal, NothingTypedBeforeRawModeCountsNothing) {
  TerminalModes modes(slave_, slave_);
  EXPECT_EQ(modes.typedAhead(), 0U);
}

TEST_F(PseudoTerminal, WindowChangeRequestsAResize) {
  TerminalModes modes(slave_, slave_);
  EXPECT_EQ(modes.requests().resize, 0);
  ::raise(SIGWINCH);
  EXPECT_EQ(modes.requests().resize, 1);
}

// Following a resize and taking the terminal back after a stop harm no
// parent: a parent's "ignore" does not keep them from the run, and the
// parent's setting comes back when the run lets go.
TEST_F(PseudoTerminal, WindowChangeAndContinueAreHandledEvenWhenIgnoredAtStart) {
  for (const int signal : {SIGWINCH, SIGCONT}) ::signal(signal, SIG_IGN);
  {
    TerminalModes modes(slave_, slave_);
    ::raise(SIGWINCH);
    EXPECT_EQ(modes.requests().resize, 1);
    ::raise(SIGCONT);
    EXPECT_EQ(modes.requests().repaint, 1);
  }
  for (const int signal : {SIGWINCH, SIGCONT}) {
    struct sigaction after {};
    ::sigaction(signal, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << sigabbrev_np(signal);
    ::signal(signal, SIG_DFL);
  }
}

// Gives every signal this process was started with ignored its default
// action back, so a child starts as its test says whatever started the
// tests: a Debian package build, for one, passes 32 and 33 on ignored.
void defaultEveryIgnoredSignal() {
  for (int signal = 1; signal <= highestSignal(); ++signal) {
    struct sigaction found {};
    if (changeSignalAction(signal, nullptr, &found) != 0 || found.sa_handler != SIG_IGN) continue;
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    changeSignalAction(signal, &byDefault, nullptr);
  }
}

// A child process that holds the terminal in raw mode and reports on a
// pipe: "r" once it is ready, "c" whenever it was continued.
class ChildHoldingTerminal : public PseudoTerminal {
 protected:
  void start() {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    child_ = ::fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::close(pipeFds[0]);
      quietStandardError();  // a sanitizer's report of a crash signal is expected here
      ::setpgid(0, 0);       // a group of its own whose parent is in the session: stops do stop it
      defaultEveryIgnoredSignal();
      for (const int signal : ignoredAtStart_) ::signal(signal, SIG_IGN);
      TerminalModes modes(slave_, slave_);
      const sigset_t waiting = blockContinue();
      report(pipeFds[1], 'r');
      for (;;) {
        if (modes.requests().repaint != 0) {
          modes.requests().repaint = 0;
          report(pipeFds[1], 'c');
        }
        ::sigsuspend(&waiting);
      }
    }
    ::close(pipeFds[1]);
    reports_ = pipeFds[0];
    ASSERT_NE(readUntilFound(reports_, "r").find('r'), std::string::npos);
    ASSERT_TRUE(isRaw(modesNow()));
  }
  ~ChildHoldingTerminal() override {
    if (child_ > 0 && !reaped_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (reports_ >= 0) ::close(reports_);
  }
  /// Blocks SIGCONT and returns the mask to wait with. A continue that comes
  /// between the check of the request and the wait stays pending until the
  /// wait, so it is reported however slowly the child runs (an emulator).
  static sigset_t blockContinue() {
    sigset_t continueOnly;
    sigset_t waiting;
    ::sigemptyset(&continueOnly);
    ::sigaddset(&continueOnly, SIGCONT);
    ::sigprocmask(SIG_BLOCK, &continueOnly, &waiting);
    ::sigdelset(&waiting, SIGCONT);
    return waiting;
  }
  static void quietStandardError() {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
  }
  static void report(int fd, char what) {
    [[maybe_unused]] const ssize_t written = ::write(fd, &what, 1);
  }
  int wait(int options = 0) {
    int status = 0;
    EXPECT_EQ(::waitpid(child_, &status, options), child_);
    reaped_ = !WIFSTOPPED(status);
    return status;
  }

  pid_t child_ = -1;
  std::vector<int> ignoredAtStart_;  // set to ignored in the child before it takes the terminal
  int reports_ = -1;
  bool reaped_ = false;
};

class EndingSignal : public ChildHoldingTerminal, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignal, PutsTheTerminalBackAndEndsTheProcess) {
  start();
  ::kill(child_, GetParam());
  const int status = wait();
  EXPECT_TRUE(sameModes(modesNow(), found_));
  const std::string restore{TERMINAL_RESTORE};
  EXPECT_NE(readUntilFound(master_, restore).find(restore), std::string::npos);
  // A sanitizer that handled the crash signal before us may end the
  // process with its own exit code instead.
  const bool endedBySignal = WIFSIGNALED(status) && WTERMSIG(status) == GetParam();
  const bool endedBySanitizer = WIFEXITED(status) && WEXITSTATUS(status) != 0;
  EXPECT_TRUE(endedBySignal || endedBySanitizer) << "status " << status;
}

// The whole class, not a list: every signal whose default action ends the
// process or dumps core, real-time signals included.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                           SIGPROF, SIGXCPU, SIGSYS, SIGTRAP, SIGIO, SIGPWR,
                                           SIGSTKFLT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, 32,
                                           33, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           const char* name = sigabbrev_np(signal.param);
                           if (name != nullptr) return std::string(name);
                           return "RT" + std::to_string(signal.param);
                         });

TEST_F(ChildHoldingTerminal, TerminationSignalsEndWithTheirDefaultAction) {
  start();
  ::kill(child_, SIGTERM);
  const int status = wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// Output suspended (flow control, or a reader that does not drain) takes no
// byte: an ending signal must still end the run at once, with the modes put
// back, and drop the restore sequence it cannot write.
TEST_F(ChildHoldingTerminal, EndingSignalWhileOutputIsSuspendedEndsTheRunAtOnce) {
  start();
  ASSERT_EQ(::tcflow(slave_, TCOOFF), 0);
  ::kill(child_, SIGTERM);
  // Generous, for a loaded machine; a handler that waits for output waits forever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(child_, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    ::poll(nullptr, 0, 10);
  ::tcflow(slave_, TCOON);
  ASSERT_EQ(ended, child_) << "the run waited for output to resume";
  reaped_ = true;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_TRUE(sameModes(modesNow(), found_));
}

class StopSignal : public ChildHoldingTerminal, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignal, PutsTheTerminalBackAndContinueTakesItAgain) {
  start();
  ::kill(child_, GetParam());
  const int stopped = wait(WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(stopped));
  EXPECT_EQ(WSTOPSIG(stopped), GetParam());
  EXPECT_TRUE(sameModes(modesNow(), found_));
  ::kill(child_, SIGCONT);
  ASSERT_NE(readUntilFound(reports_, "c").find('c'), std::string::npos);
  EXPECT_TRUE(isRaw(modesNow()));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

// Set to ignored before the program started (nohup, trap ''): no handler of
// ours, so it neither ends the run nor touches the terminal.
TEST_F(ChildHoldingTerminal, SignalsIgnoredFromTheStartStayIgnored) {
  ignoredAtStart_ = {SIGTERM, SIGHUP, SIGUSR1, SIGRTMIN, SIGTSTP, SIGTTIN};
  start();
  for (const int signal : ignoredAtStart_) ::kill(child_, signal);
  ::kill(child_, SIGCONT);  // reported on, after the others
  ASSERT_NE(readUntilFound(reports_, "c").find('c'), std::string::npos);
  EXPECT_EQ(::waitpid(child_, nullptr, WNOHANG | WUNTRACED), 0) << "still running";
  EXPECT_TRUE(isRaw(modesNow()));
}

TEST_F(ChildHoldingTerminal, InterruptFromOutsideDoesNotEndTheRun) {
  start();
  ::kill(child_, SIGINT);
  ::kill(child_, SIGQUIT);
  ::kill(child_, SIGCONT);  // a signal it reports on, so its handling order is seen
  ASSERT_NE(readUntilFound(reports_, "c").find('c'), std::string::npos);
  EXPECT_EQ(::waitpid(child_, nullptr, WNOHANG), 0) << "still running";
  EXPECT_TRUE(isRaw(modesNow()));
}

// ------------------------------- an ending signal inside every modes call

/// Which call of the stand-in modes calls raises SIGTERM (counted from 1 over
/// reads and sets together), and whether before or after its work.
struct SignalInCall {
  int call = 0;
  bool afterItsWork = false;
};
SignalInCall signalInCall;
int modesCallsMade = 0;

template <typename Work>
int signalling(Work&& work) {
  const bool due = ++modesCallsMade == signalInCall.call;
  if (due && !signalInCall.afterItsWork) ::raise(SIGTERM);
  const int result = work();
  if (due && signalInCall.afterItsWork) ::raise(SIGTERM);
  return result;
}
int signallingGetModes(int fd, termios* modes) {
  return signalling([&] { return ::tcgetattr(fd, modes); });
}
int signallingSetModes(int fd, int when, const termios* modes) {
  return signalling([&] { return ::tcsetattr(fd, when, modes); });
}
constexpr TerminalCalls SIGNALLING_CALLS{signallingGetModes, signallingSetModes};
// A run's modes calls: the read of the modes found, the raw switch, its read
// back and the restore.
constexpr int MODES_CALLS_OF_A_RUN = 4;

class SignalInModesCall : public PseudoTerminal,
                          public ::testing::WithParamInterface<SignalInCall> {};

// Wherever an ending signal comes, before or after each call that reads or
// changes the modes, the process ends by it with the terminal as found.
TEST_P(SignalInModesCall, EndsTheRunWithTheTerminalAsFound) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    defaultEveryIgnoredSignal();
    signalInCall = GetParam();
    modesCallsMade = 0;
    TerminalModes modes(slave_, slave_, SIGNALLING_CALLS);
    modes.restore();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_TRUE(sameModes(modesNow(), found_));
}

std::vector<SignalInCall> everyModesCall() {
  std::vector<SignalInCall> cases;
  for (int call = 1; call <= MODES_CALLS_OF_A_RUN; ++call)
    for (const bool after : {false, true}) cases.push_back({call, after});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryCall, SignalInModesCall, ::testing::ValuesIn(everyModesCall()),
                         [](const ::testing::TestParamInfo<SignalInCall>& param) {
                           return "Call" + std::to_string(param.param.call) +
                                  (param.param.afterItsWork ? "After" : "Before");
                         });

}  // namespace
}  // namespace kestrune::platform
