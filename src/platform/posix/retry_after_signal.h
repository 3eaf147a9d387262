// POSIX only: the one way the back end repeats a call that a signal cut
// short. A call interrupted by a signal handler (EINTR) did nothing and is
// made again; every other result, failures included, goes back as it came.
// Not for close, whose descriptor is gone even after EINTR.
#pragma once

#include <cerrno>

namespace kestrune::platform {

/// Calls `call(args...)` until it gives something other than `failed` with
/// errno EINTR, and returns that result (errno as the last call left it).
/// Safe in a signal handler when `call` is.
template <class Failed, class Call, class... Args>
auto retryAfterSignal(const Failed& failed, const Call& call, const Args&... args)
    -> decltype(call(args...)) {
  decltype(call(args...)) result;
  do {
    errno = 0;
    result = call(args...);
  } while (result == failed && errno == EINTR);
  return result;
}

}  // namespace kestrune::platform
