// POSIX only: raw input mode and the signal handlers that undo it.
#include "platform/posix/terminal_modes.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <string_view>

#include "platform/posix/screen_renderer.h"

namespace kestrune::platform {

namespace {

constexpr std::array ENDING_SIGNALS = {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array IGNORED_SIGNALS = {SIGINT, SIGQUIT};
constexpr std::array ALL_SIGNALS = {SIGTERM, SIGHUP,  SIGSEGV, SIGBUS,   SIGFPE, SIGILL,
                                    SIGABRT, SIGTSTP, SIGCONT, SIGWINCH, SIGINT, SIGQUIT};

// What a signal handler needs to put the terminal back. A handler can reach
// nothing else, which is why this one object is process-wide; handlers only
// read it and call tcsetattr, write, sigaction and raise.
struct HandlerState {
  int keyboardFd = -1;
  int screenFd = -1;
  bool haveModes = false;
  termios saved{};
  termios raw{};
  volatile std::sig_atomic_t installed = 0;  // a TerminalModes lives
  volatile std::sig_atomic_t rawInForce = 0;
  TerminalRequests requests;
  std::array<struct sigaction, NSIG> previous{};
  struct sigaction suspendAction {};
};

HandlerState handlerState;

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

termios rawModesFrom(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// Async-signal-safe.
void putTerminalBack() {
  if (handlerState.rawInForce == 0) return;
  handlerState.rawInForce = 0;
  writeAll(handlerState.screenFd, TERMINAL_RESTORE);
  if (handlerState.haveModes) ::tcsetattr(handlerState.keyboardFd, TCSANOW, &handlerState.saved);
}

// Async-signal-safe.
void takeTerminal() {
  if (handlerState.installed == 0) return;
  if (handlerState.haveModes) ::tcsetattr(handlerState.keyboardFd, TCSANOW, &handlerState.raw);
  handlerState.rawInForce = 1;
  handlerState.requests.repaint = 1;
}

extern "C" void endOnSignal(int signal) {
  putTerminalBack();
  // A handler that was there before us (a sanitizer's) still gets its say;
  // otherwise the signal's default action ends the process.
  struct sigaction next = handlerState.previous[static_cast<std::size_t>(signal)];
  if (next.sa_handler == SIG_IGN) next.sa_handler = SIG_DFL;
  ::sigaction(signal, &next, nullptr);
  ::raise(signal);
}

extern "C" void suspendOnSignal(int) {
  const int savedErrno = errno;
  putTerminalBack();
  ::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);  // the handler runs with SIGTSTP unblocked, so this stops at once
  ::sigaction(SIGTSTP, &handlerState.suspendAction, nullptr);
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

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  if (signal == SIGTSTP) handlerState.suspendAction = action;
  ::sigaction(signal, &action, nullptr);
}

void installHandlers() {
  for (const int signal : ALL_SIGNALS)
    ::sigaction(signal, nullptr, &handlerState.previous[static_cast<std::size_t>(signal)]);
  for (const int signal : ENDING_SIGNALS) install(signal, endOnSignal, 0);
  for (const int signal : IGNORED_SIGNALS) install(signal, SIG_IGN, 0);
  install(SIGTSTP, suspendOnSignal, SA_RESTART | SA_NODEFER);
  install(SIGCONT, continueOnSignal, SA_RESTART);
  install(SIGWINCH, resizeOnSignal, SA_RESTART);
}

void removeHandlers() {
  for (const int signal : ALL_SIGNALS)
    ::sigaction(signal, &handlerState.previous[static_cast<std::size_t>(signal)], nullptr);
}

}  // namespace

TerminalModes::TerminalModes(int keyboardFd, int screenFd) {
  assert(handlerState.installed == 0 && "only one TerminalModes may live at a time");
  handlerState.keyboardFd = keyboardFd;
  handlerState.screenFd = screenFd;
  handlerState.haveModes = ::tcgetattr(keyboardFd, &handlerState.saved) == 0;
  handlerState.raw = rawModesFrom(handlerState.saved);
  handlerState.requests.resize = 0;
  // Handlers first: a signal between the switch and their installation
  // would leave the terminal raw.
  installHandlers();
  handlerState.installed = 1;
  takeTerminal();
  handlerState.requests.repaint = 0;
}

TerminalModes::~TerminalModes() {
  restore();
}

void TerminalModes::restore() {
  if (handlerState.installed == 0) return;
  handlerState.installed = 0;
  putTerminalBack();
  removeHandlers();
}

TerminalRequests& TerminalModes::requests() {
  return handlerState.requests;
}

}  // namespace kestrune::platform
