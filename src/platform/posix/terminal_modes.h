// POSIX only: the terminal modes of a run, and the signal handlers that put
// the terminal back as it was found however the process ends.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>

#include "platform/posix/screen_renderer.h"

namespace kestrune::platform {

/// What the signal handlers leave for the console's next operation.
struct TerminalRequests {
  /// The terminal changed its size (SIGWINCH).
  volatile std::sig_atomic_t resize = 0;
  /// The terminal's picture is lost: the process was stopped and continued.
  volatile std::sig_atomic_t repaint = 0;
};

/// How a terminal's modes are read and set: tcgetattr's and tcsetattr's
/// signatures, so a test can stand in for a terminal that refuses them. The
/// calls must be safe in a signal handler, as those two are.
struct TerminalCalls {
  int (*getModes)(int fd, termios* modes) = ::tcgetattr;
  int (*setModes)(int fd, int when, const termios* modes) = ::tcsetattr;
};

/// Whether a terminal in `modes` sends each LF on as CR LF: output
/// processing (OPOST) with ONLCR.
bool addsCrBeforeLf(const termios& modes);

/// The row break that reaches the terminal on `fd` as exactly CR LF, judged
/// from its output modes now; CR LF itself when they cannot be read.
RowBreak rowBreakOf(int fd);

/// Holds the keyboard terminal in raw input mode for as long as it lives
/// (no line editing, no echo, no signal keys, no flow control, CR kept as
/// CR; output processing untouched) and puts it back as found at every exit:
/// at its end, on every signal whose default action ends the process or
/// dumps core, real-time signals up to SIGRTMAX included (the signal then
/// ends the process with its default action), and for a stop by SIGTSTP,
/// SIGTTIN or SIGTTOU (raw mode and a repaint come back with SIGCONT).
/// SIGINT and SIGQUIT are ignored while it lives, and so are SIGPIPE and
/// SIGXFSZ, so that a failed write reports an error. A signal that ends or
/// stops the process and was ignored when it started stays ignored; SIGWINCH
/// and SIGCONT are handled whatever the parent set. SIGKILL and SIGSTOP cannot be
/// caught: they leave the terminal raw. Only one may live at a time.
class TerminalModes {
 public:
  /// Saves the modes of `keyboardFd`, installs the signal handlers and
  /// switches to raw input. When the modes cannot be read, or raw input
  /// cannot be set in full, the keyboard is left in the modes it had (see
  /// `isRaw`). `screenFd` receives TERMINAL_RESTORE whenever the terminal is
  /// put back.
  TerminalModes(int keyboardFd, int screenFd, TerminalCalls calls = {});
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  /// Whether the keyboard went into raw input mode at start: its modes were
  /// read, set, and read back as set. Without it Enter never reaches the
  /// program, so a run must not go on.
  bool isRaw() const { return raw_; }
  /// Puts the terminal back as found (modes, default colours, automatic
  /// margins, cursor shown) and takes the signal handlers away. Setting the
  /// modes back is tried a second time when the first try fails. Calls
  /// after the first do nothing.
  void restore();
  /// Where the signal handlers leave their requests.
  TerminalRequests& requests();
  /// How many bytes were already waiting on the keyboard when raw mode was
  /// set: they were typed in the terminal's cooked mode, where CR became LF.
  std::size_t typedAhead() const { return typedAhead_; }

 private:
  std::size_t typedAhead_ = 0;
  bool raw_ = false;
};

}  // namespace kestrune::platform
