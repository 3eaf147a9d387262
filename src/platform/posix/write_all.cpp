#include "platform/posix/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kestrune::platform {

WriteResult writeAll(int fd, std::string_view bytes) {
  const int savedErrno = errno;
  WriteResult result;
  while (result.written < bytes.size()) {
    const std::string_view rest = bytes.substr(result.written);
    const ssize_t count = ::write(fd, rest.data(), rest.size());
    if (count > 0) {
      result.written += static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd room{fd, POLLOUT, 0};
      ::poll(&room, 1, -1);
      continue;
    }
    if (count < 0) result.error = errno;
    break;
  }
  errno = savedErrno;
  return result;
}

}  // namespace kestrune::platform
