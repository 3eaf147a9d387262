// POSIX only: the platform of a run on a terminal: the keyboard and screen
// of the controlling terminal, the file system (showing the screen before
// every call), the process.
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_modes.h"

namespace kestrune::platform {

namespace {

constexpr int EXIT_NO_CONSOLE = 255;
constexpr std::string_view NO_CONSOLE_MESSAGE = "kestrune: no console to read keys from\n";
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

/// Whether the user's locale speaks UTF-8. The program's own locale stays
/// "C": only the character set of the environment's locale is asked for.
bool localeIsUtf8() {
  if (locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    const bool utf8 = std::string_view(::nl_langinfo_l(CODESET, locale)) == "UTF-8";
    ::freelocale(locale);
    return utf8;
  }
  // A locale named but not installed on this system still tells the terminal's charset.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return mentionsUtf8(value);
  }
  return false;
}

[[noreturn]] void failWithoutConsole() {
  [[maybe_unused]] const ssize_t written =
      ::write(STDERR_FILENO, NO_CONSOLE_MESSAGE.data(), NO_CONSOLE_MESSAGE.size());
  std::exit(EXIT_NO_CONSOLE);
}

OwnedFd openScreen() {
  if (::isatty(STDOUT_FILENO) != 0) return OwnedFd{};
  if (::isatty(STDERR_FILENO) != 0) return OwnedFd{};
  return OwnedFd{::open(CONTROLLING_TERMINAL, O_WRONLY | O_NOCTTY | O_CLOEXEC)};
}

int screenOf(const OwnedFd& opened) {
  if (::isatty(STDOUT_FILENO) != 0) return STDOUT_FILENO;
  if (::isatty(STDERR_FILENO) != 0) return STDERR_FILENO;
  return opened.get();
}

class PosixNativePlatform final : public NativePlatform {
 public:
  PosixNativePlatform(OwnedFd keyboard, OwnedFd openedScreen, std::string arguments)
      : keyboard_(std::move(keyboard)),
        openedScreen_(std::move(openedScreen)),
        modes_(keyboard_.get(), screenOf(openedScreen_)),
        console_({screenOf(openedScreen_), keyboard_.get(), localeIsUtf8(), modes_.typedAhead()},
                 modes_.requests(), [this] { process_.endByHangUp(); }),
        files_(posixFiles_, console_),
        process_([this] { leaveTerminal(); }),
        services_{console_, files_, process_, std::move(arguments), CommandLineStyle::posix} {}

  ~PosixNativePlatform() override { leaveTerminal(); }

  Services& services() override { return services_; }

 private:
  void leaveTerminal() {
    console_.repaint();
    modes_.restore();
  }

  OwnedFd keyboard_;
  OwnedFd openedScreen_;
  TerminalModes modes_;
  TerminalConsole console_;
  PosixFileSystem posixFiles_;
  RepaintingFileSystem files_;
  PosixProcess process_;
  Services services_;
};

}  // namespace

std::unique_ptr<NativePlatform> openNativePlatform(int argc, char** argv) {
  // The keyboard first: without it nothing else may be touched.
  OwnedFd keyboard{::open(CONTROLLING_TERMINAL, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)};
  if (keyboard.get() < 0) failWithoutConsole();
  return std::make_unique<PosixNativePlatform>(std::move(keyboard), openScreen(),
                                               joinArguments(argc, argv));
}

}  // namespace kestrune::platform
