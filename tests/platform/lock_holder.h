// POSIX only: another process that holds an exclusive lock on a file, as a
// second program would, for the tests of what a run does with held files.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kestrune::testing {

/// A child process that opens a file and holds an exclusive flock on it
/// until release() or destruction. Construction returns once the lock is
/// held; holding() is false when the child could not take it.
class LockHolder {
 public:
  explicit LockHolder(const std::string& name) {
    int locked[2];
    int release[2];
    if (::pipe(locked) != 0) return;
    if (::pipe(release) != 0) {
      closeBoth(locked);
      return;
    }
    child_ = ::fork();
    if (child_ == 0) holdUntilReleased(name, locked, release);
    ::close(locked[1]);
    ::close(release[0]);
    releaseFd_ = release[1];
    char answer = 0;
    holding_ = child_ > 0 && ::read(locked[0], &answer, 1) == 1 && answer == 'L';
    ::close(locked[0]);
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }

  /// Ends the child, and with it the lock; returns once it has ended.
  void release() {
    if (releaseFd_ >= 0) ::close(releaseFd_);
    releaseFd_ = -1;
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
    child_ = -1;
    holding_ = false;
  }

 private:
  static void closeBoth(const int (&fds)[2]) {
    ::close(fds[0]);
    ::close(fds[1]);
  }

  /// The child: answers 'L' once locked ('E' if not), then waits for the
  /// parent to close its end of `release`.
  [[noreturn]] static void holdUntilReleased(const std::string& name, const int (&locked)[2],
                                             const int (&release)[2]) {
    ::close(locked[0]);
    ::close(release[1]);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    char answer = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'L' : 'E';
    if (::write(locked[1], &answer, 1) != 1) ::_exit(1);
    while (::read(release[0], &answer, 1) > 0) {
    }
    ::_exit(0);
  }

  pid_t child_ = -1;
  int releaseFd_ = -1;
  bool holding_ = false;
};

}  // namespace kestrune::testing
