// Times whole runs of programs on a pseudo-terminal of their own: each run
// forks onto a fresh 80x25 terminal whose keyboard already holds the keys to
// send, reads everything the program draws and waits for it to end. Runs of
// the programs alternate, so a busy moment of the machine costs each the same.
// Usage: startup_driver RUNS KEYS PROGRAM... (each PROGRAM is started with the
// single argument "target.txt"; KEYS may hold \r for Enter)
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
  double micros;
  long minorFaults;
};

std::string unescape(const std::string& keys) {
  std::string bytes;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\\' && i + 1 < keys.size() && keys[i + 1] == 'r') {
      bytes += '\r';
      ++i;
    } else {
      bytes += keys[i];
    }
  }
  return bytes;
}

void drain(int master) {
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = ::read(master, buffer.data(), buffer.size());
    if (got > 0) continue;
    if (got < 0 && errno == EINTR) continue;
    return;  // EIO: the last holder of the terminal's other side has gone
  }
}

Run runOnce(const char* program, const std::string& keys) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (child == 0) {
    char target[] = "target.txt";
    char* argv[] = {const_cast<char*>(program), target, nullptr};
    ::execv(program, argv);
    std::_Exit(127);
  }
  [[maybe_unused]] const ssize_t sent = ::write(master, keys.data(), keys.size());
  drain(master);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  ::close(master);
  if (!WIFEXITED(status)) std::fprintf(stderr, "%s did not exit normally\n", program);
  return {std::chrono::duration<double, std::micro>(end - start).count(), usage.ru_minflt};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS KEYS PROGRAM...\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const std::string keys = unescape(argv[2]);
  const std::vector<const char*> programs(argv + 3, argv + argc);
  std::vector<std::vector<double>> times(programs.size());
  std::vector<long> faults(programs.size());
  for (int i = 0; i < runs; ++i) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const Run run = runOnce(programs[p], keys);
      times[p].push_back(run.micros);
      faults[p] = run.minorFaults;
    }
  }
  const double reference = median(times.front());
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::printf("%-40s median %8.1f us  %5.2fx  %4ld minor page faults\n", programs[p],
                median(times[p]), median(times[p]) / reference, faults[p]);
  }
  return 0;
}
