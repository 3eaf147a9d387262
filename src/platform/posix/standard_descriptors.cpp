// POSIX only: keeping opens off the standard descriptors.
#include "platform/posix/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/retry_after_signal.h"

namespace kestrune::platform {

namespace {

constexpr int HIGHEST_STANDARD = STDERR_FILENO;

// Only EBADF counts as closed; any other fcntl failure leaves the descriptor treated as open and
// untouched.
bool isClosed(int fd) {
  return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

int openNullDevice() {
  return retryAfterSignal(-1, [] { return ::open("/dev/null", O_RDWR | O_NOCTTY); });
}

}  // namespace

void occupyClosedStandardDescriptors() {
  for (int fd = 0; fd <= HIGHEST_STANDARD; ++fd) {
    if (!isClosed(fd)) continue;
    // An open takes the lowest free number, which is this one.
    const int opened = openNullDevice();
    // When the null device cannot be opened, this descriptor and any higher standard ones stay
    // closed.
    if (opened < 0) return;
    if (opened != fd) {
      ::close(opened);
      return;
    }
  }
}

int aboveStandardDescriptors(int fd) {
  if (fd < 0 || fd > HIGHEST_STANDARD) return fd;
  const int fdFlags = ::fcntl(fd, F_GETFD);
  const int command = fdFlags >= 0 && (fdFlags & FD_CLOEXEC) != 0 ? F_DUPFD_CLOEXEC : F_DUPFD;
  // Takes the lowest free number of 3 or more: fd 0 with 3 free becomes 3.
  const int moved = ::fcntl(fd, command, HIGHEST_STANDARD + 1);
  // Saved because close may overwrite errno, so a failed duplicate reports its own error.
  const int savedErrno = errno;
  ::close(fd);
  errno = savedErrno;
  return moved;
}

}  // namespace kestrune::platform
