// POSIX only: a keyboard with keys already typed on it, for a terminal
// console that reads its keys from a descriptor.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>

namespace kestrune::testing {

/// The read end of a pipe that holds `keys`; it never blocks.
class TypedKeyboard {
 public:
  explicit TypedKeyboard(std::string_view keys) {
    if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    if (::write(fds_[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("keys not typed");
  }
  ~TypedKeyboard() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  TypedKeyboard(const TypedKeyboard&) = delete;
  TypedKeyboard& operator=(const TypedKeyboard&) = delete;

  int fd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace kestrune::testing
