// POSIX only: signal actions for every signal number the kernel delivers,
// and a scope that holds signals back.
#pragma once

#include <signal.h>

namespace kestrune::platform {

/// The highest signal number handled, SIGRTMAX as the kernel counts.
int highestSignal();

/// sigaction() for every signal number from 1 to highestSignal(), the two
/// the C library keeps for its threads (32 and 33 on Linux) included: those
/// go to the kernel directly. Returns 0, or -1 with errno set.
int changeSignalAction(int signal, const struct sigaction* action, struct sigaction* previous);

/// Sends `signal` to this process; works for the C library's own signals too.
void raiseSignal(int signal);

/// Holds back every signal that can be held, for as long as it lives; the
/// mask found at its start comes back at its end.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  /// The mask that was in force before.
  const sigset_t& maskBefore() const { return before_; }

 private:
  sigset_t before_{};
};

}  // namespace kestrune::platform
