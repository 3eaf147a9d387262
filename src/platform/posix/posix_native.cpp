// POSIX only: the platform of a run on a terminal: the keyboard and screen
// of the controlling terminal, the file system (showing the screen before
// every call), the process.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/native.h"
#include "platform/posix/command_line.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/repainting_file_system.h"
#include "platform/posix/retry_after_signal.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_modes.h"
#include "platform/posix/write_all.h"

namespace kestrune::platform {

namespace {

constexpr const char* CONTROLLING_TERMINAL = "/dev/tty";

/// A file descriptor closed when it goes; -1 holds nothing.
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&&) = delete;
  ~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

bool mentionsUtf8(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

/// Whether the user's locale speaks UTF-8, judged from its name as the C
/// library picks it (the first of LC_ALL, LC_CTYPE, LANG that is set and not
/// empty). Loading the locale to ask would cost more than the whole start,
/// and a locale named but not installed still tells the terminal's charset.
bool localeIsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return mentionsUtf8(value);
  }
  return false;
}

// The terminal's modes are not changed yet: there is nothing to put back.
[[noreturn]] void failWithoutConsole() {
  PosixProcess untouchedTerminal{nullptr};
  untouchedTerminal.exitProcessTelling(EXIT_FATAL, NO_CONSOLE_MESSAGE);
}

/// The controlling terminal, opened with `flags`, never on a standard
/// descriptor.
OwnedFd openTerminal(int flags) {
  const int fd = retryAfterSignal(
      -1, [&] { return ::open(CONTROLLING_TERMINAL, flags | O_NOCTTY | O_CLOEXEC); });
  return OwnedFd{aboveStandardDescriptors(fd)};
}

/// Whether `fd` is a terminal the screen can be written to: one opened for
/// reading only (`1</dev/tty`) is not.
bool isWritableTerminal(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && retryAfterSignal(0, ::isatty, fd) != 0;
}

/// The terminal the screen is drawn on, chosen once at start-up: a later
/// look at standard output that fails must not move it. Its row break is
/// chosen then too, from its own output modes, which the run leaves alone.
struct Screen {
  int fd = -1;
  OwnedFd opened;  ///< the controlling terminal, when neither standard one is the screen
  RowBreak rowBreak = RowBreak::crLf;
};

Screen chooseScreen() {
  if (isWritableTerminal(STDOUT_FILENO)) return {STDOUT_FILENO, OwnedFd{}};
  if (isWritableTerminal(STDERR_FILENO)) return {STDERR_FILENO, OwnedFd{}};
  OwnedFd opened = openTerminal(O_RDWR);
  const int fd = opened.get();
  return {fd, std::move(opened)};
}

Screen openScreen() {
  Screen screen = chooseScreen();
  screen.rowBreak = rowBreakOf(screen.fd);
  return screen;
}

class PosixNativePlatform final : public NativePlatform {
 public:
  PosixNativePlatform(OwnedFd keyboard, Screen screen, std::unique_ptr<TerminalModes> modes,
                      std::string arguments)
      : keyboard_(std::move(keyboard)),
        screen_(std::move(screen)),
        modes_(std::move(modes)),
        console_(
            {screen_.fd, keyboard_.get(), localeIsUtf8(), modes_->typedAhead(), screen_.rowBreak},
            modes_->requests(), [this] { process_.endByHangUp(); }),
        files_(posixFiles_, console_),
        process_([this] { leaveTerminal(); }),
        services_{console_, files_, process_, std::move(arguments), CommandLineStyle::posix} {}

  ~PosixNativePlatform() override { leaveTerminal(); }

  Services& services() override { return services_; }

 private:
  void leaveTerminal() {
    // The last picture (a blank screen at a normal end) is tried once more
    // when its write fails, as the restore after it is.
    if (!console_.repaint()) console_.repaint();
    modes_->restore();
  }

  OwnedFd keyboard_;
  Screen screen_;
  std::unique_ptr<TerminalModes> modes_;
  TerminalConsole console_;
  PosixFileSystem posixFiles_;
  RepaintingFileSystem files_;
  PosixProcess process_;
  Services services_;
};

}  // namespace

NativeCommandLine nativeCommandLine(int argc, char** argv) {
  return {joinArguments(argc, argv), CommandLineStyle::posix};
}

bool writeStandardOutput(std::string_view lines) {
  return writeAll(STDOUT_FILENO, lines).written == lines.size();
}

bool writeStandardError(std::string_view lines) {
  return writeAll(STDERR_FILENO, lines).written == lines.size();
}

std::unique_ptr<NativePlatform> openNativePlatform(NativeCommandLine commandLine) {
  // Before any open: a closed standard descriptor would be taken by the
  // terminal or a file, and its writes would land there.
  occupyClosedStandardDescriptors();
  // The keyboard first, in raw mode: without it nothing else may be touched.
  OwnedFd keyboard = openTerminal(O_RDONLY | O_NONBLOCK);
  if (keyboard.get() < 0) failWithoutConsole();
  Screen screen = openScreen();
  auto modes = std::make_unique<TerminalModes>(keyboard.get(), screen.fd);
  if (!modes->isRaw()) {
    modes.reset();
    failWithoutConsole();
  }
  return std::make_unique<PosixNativePlatform>(std::move(keyboard), std::move(screen),
                                               std::move(modes), std::move(commandLine.text));
}

}  // namespace kestrune::platform
