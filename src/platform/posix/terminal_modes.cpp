// POSIX only: raw input mode and the signal handlers that undo it.
#include "platform/posix/terminal_modes.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <string_view>

#include "platform/posix/retry_after_signal.h"
#include "platform/posix/screen_renderer.h"
#include "platform/posix/signal_actions.h"
#include "platform/posix/write_all.h"

namespace kestrune::platform {

namespace {

// Signals whose default action does not end the process: they stop it,
// continue it or are ignored. Every other catchable signal ends it (with or
// without a core dump), real-time signals included.
constexpr std::array SIGNALS_THAT_LEAVE_THE_PROCESS = {
    SIGKILL, SIGSTOP,  // cannot be caught at all
    SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH,
#ifdef SIGINFO
    SIGINFO,
#endif
};
// Stop the process; the terminal is put back first and taken again on SIGCONT.
constexpr std::array STOP_SIGNALS = {SIGTSTP, SIGTTIN, SIGTTOU};
// Ignored as the console's Ctrl+C and Ctrl+Break are.
constexpr std::array INTERRUPT_SIGNALS = {SIGINT, SIGQUIT};
// Ignored so that a failed write (to a pipe without a reader, past the
// file-size limit) comes back to the file layer as an error.
constexpr std::array WRITE_FAILURE_SIGNALS = {SIGPIPE, SIGXFSZ};

template <std::size_t N>
constexpr bool isOneOf(int signal, const std::array<int, N>& signals) {
  for (const int listed : signals)
    if (listed == signal) return true;
  return false;
}

/// Whether the signal's default action ends the process, so the terminal
/// must be put back before it does.
bool endsTheProcess(int signal) {
  return !isOneOf(signal, SIGNALS_THAT_LEAVE_THE_PROCESS) && !isOneOf(signal, INTERRUPT_SIGNALS) &&
         !isOneOf(signal, WRITE_FAILURE_SIGNALS);
}

// What a signal handler needs to put the terminal back. A handler can reach
// nothing else, which is why this one object is process-wide; handlers only
// read it and call tcsetattr, write, sigaction and raise.
struct HandlerState {
  TerminalCalls calls;
  int keyboardFd = -1;
  int screenFd = -1;
  bool haveModes = false;
  termios saved{};
  termios raw{};
  volatile std::sig_atomic_t installed = 0;  // a TerminalModes lives
  // A continue may take the terminal (again): off once the terminal is
  // being put back for good.
  volatile std::sig_atomic_t mayTake = 0;
  // Raised before any change of the terminal and lowered only once it is
  // put back in full: whenever it is up, the terminal may differ from how it
  // was found, and a handler puts it back (again: that is harmless).
  volatile std::sig_atomic_t mayBeChanged = 0;
  TerminalRequests requests;
  std::array<struct sigaction, NSIG> previous{};
  struct sigaction suspendAction {};
};

HandlerState handlerState;

const struct sigaction IGNORED = [] {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return action;
}();

termios rawModesFrom(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// Async-signal-safe.
bool setModes(const termios& modes) {
  return retryAfterSignal(-1, handlerState.calls.setModes, handlerState.keyboardFd, TCSANOW,
                          &modes) == 0;
}

// Async-signal-safe. A terminal left raw is unusable for the shell, so a
// failed try is made once more.
void setSavedModes() {
  if (!setModes(handlerState.saved)) setModes(handlerState.saved);
}

/// Whether putting the terminal back may wait for the terminal to take its
/// bytes: at a normal end it may; a signal handler never does, since output
/// that is suspended (flow control, a reader that does not drain) would hold
/// the process for as long as it stays so.
enum class Waiting { allowed, never };

// Async-signal-safe. A failed write is tried once more with what it left, so
// one lost write does not leave the terminal without its margins or cursor.
void writeRestore(Waiting waiting) {
  std::string_view rest = TERMINAL_RESTORE;
  for (int tries = 0; tries < 2 && !rest.empty(); ++tries) {
    const WriteResult result = waiting == Waiting::allowed
                                   ? writeAll(handlerState.screenFd, rest)
                                   : writeWithoutWaiting(handlerState.screenFd, rest);
    rest.remove_prefix(result.written);
  }
}

// Async-signal-safe. The flag comes down only after the last write and
// set: a signal at any point before finds it up and puts the terminal back
// itself before the process ends.
void putTerminalBack(Waiting waiting) {
  if (handlerState.mayBeChanged == 0) return;
  const int savedErrno = errno;
  writeRestore(waiting);
  if (handlerState.haveModes) setSavedModes();
  handlerState.mayBeChanged = 0;
  errno = savedErrno;
}

// Async-signal-safe. Whether the raw modes were set. The flag goes up
// before the switch: a signal during the set, or between it and the flag,
// would otherwise end the process with the terminal raw.
bool takeTerminal() {
  if (handlerState.mayTake == 0) return false;
  handlerState.mayBeChanged = 1;
  handlerState.requests.repaint = 1;
  return handlerState.haveModes && setModes(handlerState.raw);
}

/// Whether the keyboard's modes now are the raw ones asked for: a terminal
/// may take some of a request and still report success.
bool rawModesInForce() {
  termios now{};
  if (retryAfterSignal(-1, handlerState.calls.getModes, handlerState.keyboardFd, &now) != 0)
    return false;
  const termios& raw = handlerState.raw;
  constexpr tcflag_t INPUT_FLAGS =
      IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF;
  constexpr tcflag_t LOCAL_FLAGS = ECHO | ECHONL | ICANON | ISIG | IEXTEN;
  return (now.c_iflag & INPUT_FLAGS) == (raw.c_iflag & INPUT_FLAGS) &&
         (now.c_lflag & LOCAL_FLAGS) == (raw.c_lflag & LOCAL_FLAGS) &&
         now.c_cc[VMIN] == raw.c_cc[VMIN] && now.c_cc[VTIME] == raw.c_cc[VTIME];
}

extern "C" void endOnSignal(int signal) {
  putTerminalBack(Waiting::never);
  // A handler that was there before us (a sanitizer's) still gets its say;
  // otherwise the signal's default action ends the process. The signal is
  // blocked while this runs, so it is delivered again as this returns.
  struct sigaction next = handlerState.previous[static_cast<std::size_t>(signal)];
  if (next.sa_handler == SIG_IGN) next.sa_handler = SIG_DFL;
  changeSignalAction(signal, &next, nullptr);
  raiseSignal(signal);
}

// Async-signal-safe. A process in the background may change the terminal
// only while SIGTTOU is held; putting it back must not stop it half-way.
void putTerminalBackFromAnyGroup() {
  sigset_t ttou;
  sigset_t before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::pthread_sigmask(SIG_BLOCK, &ttou, &before);
  putTerminalBack(Waiting::never);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

extern "C" void suspendOnSignal(int signal) {
  const int savedErrno = errno;
  putTerminalBackFromAnyGroup();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(signal, &stop, nullptr);
  ::raise(signal);  // the handler runs with the signal unblocked, so this stops at once
  ::sigaction(signal, &handlerState.suspendAction, nullptr);
  // An orphaned process group is not stopped; it gets its terminal back at once.
  takeTerminal();
  errno = savedErrno;
}

extern "C" void continueOnSignal(int) {
  const int savedErrno = errno;
  takeTerminal();
  errno = savedErrno;
}

extern "C" void resizeOnSignal(int) {
  handlerState.requests.resize = 1;
}

struct sigaction actionOf(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return action;
}

struct sigaction& previousAction(int signal) {
  return handlerState.previous[static_cast<std::size_t>(signal)];
}

// A signal that ends or stops the run and was ignored when the program
// started (nohup, `trap ''`, a parent program) stays ignored: it gets no
// handler of ours.
void install(int signal, void (*handler)(int), int flags) {
  const struct sigaction& before = previousAction(signal);
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) return;
  const struct sigaction action = actionOf(handler, flags);
  changeSignalAction(signal, &action, nullptr);
}

void installHandlers() {
  const SignalsHeld held;  // the old actions are all read before any signal finds a new one
  for (int signal = 1; signal <= highestSignal(); ++signal)
    changeSignalAction(signal, nullptr, &previousAction(signal));
  handlerState.suspendAction = actionOf(suspendOnSignal, SA_RESTART | SA_NODEFER);
  for (int signal = 1; signal <= highestSignal(); ++signal)
    if (endsTheProcess(signal)) install(signal, endOnSignal, 0);
  for (const int signal : INTERRUPT_SIGNALS) changeSignalAction(signal, &IGNORED, nullptr);
  for (const int signal : WRITE_FAILURE_SIGNALS) changeSignalAction(signal, &IGNORED, nullptr);
  for (const int signal : STOP_SIGNALS) install(signal, suspendOnSignal, SA_RESTART | SA_NODEFER);
  // Following a resize and taking raw mode back after a stop harm no parent,
  // so these two are handled even when the parent had them ignored.
  const struct sigaction onContinue = actionOf(continueOnSignal, SA_RESTART);
  changeSignalAction(SIGCONT, &onContinue, nullptr);
  const struct sigaction onResize = actionOf(resizeOnSignal, SA_RESTART);
  changeSignalAction(SIGWINCH, &onResize, nullptr);
}

bool isHandledHere(int signal) {
  return endsTheProcess(signal) || isOneOf(signal, INTERRUPT_SIGNALS) ||
         isOneOf(signal, WRITE_FAILURE_SIGNALS) || isOneOf(signal, STOP_SIGNALS) ||
         signal == SIGCONT || signal == SIGWINCH;
}

void removeHandlers() {
  for (int signal = 1; signal <= highestSignal(); ++signal)
    if (isHandledHere(signal)) changeSignalAction(signal, &previousAction(signal), nullptr);
}

/// How many bytes the keyboard holds that nobody has read yet.
std::size_t bytesWaiting(int fd) {
  int count = 0;
  if (retryAfterSignal(-1, [&] { return ::ioctl(fd, FIONREAD, &count); }) != 0 || count < 0)
    return 0;
  return static_cast<std::size_t>(count);
}

}  // namespace

bool addsCrBeforeLf(const termios& modes) {
  const auto both = static_cast<tcflag_t>(OPOST | ONLCR);
  return (modes.c_oflag & both) == both;
}

RowBreak rowBreakOf(int fd) {
  termios modes{};
  if (retryAfterSignal(-1, ::tcgetattr, fd, &modes) != 0) return RowBreak::crLf;
  return addsCrBeforeLf(modes) ? RowBreak::lf : RowBreak::crLf;
}

TerminalModes::TerminalModes(int keyboardFd, int screenFd, TerminalCalls calls) {
  assert(handlerState.installed == 0 && "only one TerminalModes may live at a time");
  handlerState.calls = calls;
  handlerState.keyboardFd = keyboardFd;
  handlerState.screenFd = screenFd;
  // An interrupted query is asked again: it says nothing about the terminal.
  handlerState.haveModes =
      retryAfterSignal(-1, calls.getModes, keyboardFd, &handlerState.saved) == 0;
  handlerState.raw = rawModesFrom(handlerState.saved);
  handlerState.requests.resize = 0;
  // Handlers first: a signal between the switch and their installation
  // would leave the terminal raw.
  installHandlers();
  handlerState.installed = 1;
  handlerState.mayTake = 1;
  raw_ = takeTerminal() && rawModesInForce();
  if (!raw_) {
    // Whatever part of raw mode was taken goes back; nothing was drawn that
    // needs undoing. No continue takes the terminal again from here, and
    // until the flag is down a signal still puts the terminal back.
    handlerState.mayTake = 0;
    if (handlerState.haveModes) setSavedModes();
    handlerState.mayBeChanged = 0;
  }
  // Raw mode does not touch what was typed before it; those bytes were typed in cooked mode.
  typedAhead_ = handlerState.haveModes ? bytesWaiting(keyboardFd) : 0;
  handlerState.requests.repaint = 0;
}

TerminalModes::~TerminalModes() {
  restore();
}

void TerminalModes::restore() {
  if (handlerState.installed == 0) return;
  // No continue takes the terminal again from here on.
  handlerState.mayTake = 0;
  putTerminalBack(Waiting::allowed);
  removeHandlers();
  handlerState.installed = 0;
}

TerminalRequests& TerminalModes::requests() {
  return handlerState.requests;
}

}  // namespace kestrune::platform
