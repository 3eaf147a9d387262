/*
 * Writes whole blocks to a descriptor in two ways. writeAll repeats interrupted writes, and when a
 * non-blocking descriptor is full it blocks in poll until there is room. writeWithoutWaiting
 * checks for room with a zero-timeout poll before each one-byte write and gives up at the first
 * sign of none. Both put errno back before returning.
 */
#include "platform/posix/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/retry_after_signal.h"

namespace kestrune::platform {

WriteResult writeAll(int fd, std::string_view bytes) {
  const int savedErrno = errno;
  WriteResult result;
  while (result.written < bytes.size()) {
    const std::string_view rest = bytes.substr(result.written);
    const ssize_t count = retryAfterSignal(-1, ::write, fd, rest.data(), rest.size());
    if (count > 0) {
      result.written += static_cast<std::size_t>(count);
      continue;
    }
    // The poll result is not checked; the loop just tries the write again.
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd room{fd, POLLOUT, 0};
      retryAfterSignal(-1, ::poll, &room, nfds_t{1}, -1);
      continue;
    }
    // A write that took no byte stops the loop with error left at 0.
    if (count < 0) result.error = errno;
    break;
  }
  errno = savedErrno;
  return result;
}

WriteResult writeWithoutWaiting(int fd, std::string_view bytes) {
  const int savedErrno = errno;
  WriteResult result;
  while (result.written < bytes.size()) {
    pollfd room{fd, POLLOUT, 0};
    const int ready = retryAfterSignal(-1, ::poll, &room, nfds_t{1}, 0);
    if (ready < 0) {
      result.error = errno;
      break;
    }
    if (ready == 0 || (room.revents & POLLOUT) == 0) {
      result.error = EAGAIN;
      break;
    }
    const ssize_t count =
        retryAfterSignal(-1, ::write, fd, bytes.data() + result.written, std::size_t{1});
    if (count == 1) {
      ++result.written;
      continue;
    }
    result.error = count < 0 ? errno : EAGAIN;
    break;
  }
  errno = savedErrno;
  return result;
}

}  // namespace kestrune::platform
