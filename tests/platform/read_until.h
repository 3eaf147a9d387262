// Reading what a terminal or a pipe sends, for the terminal tests.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace kestrune::platform {

/// Everything `fd` sent until `done(seen)` says it has enough, or until a
/// generous deadline (10 s, for a loaded machine) has passed.
template <class Done>
std::string readUntil(int fd, Done done) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done(seen) && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) seen.append(buffer, static_cast<std::size_t>(got));
  }
  return seen;
}

/// Everything `fd` sent until `wanted` has arrived, or the deadline passed.
inline std::string readUntilFound(int fd, const std::string& wanted) {
  return readUntil(fd,
                   [&](const std::string& seen) { return seen.find(wanted) != std::string::npos; });
}

}  // namespace kestrune::platform
