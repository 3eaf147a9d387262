// Test helpers for real files: a fresh temporary directory per test,
// removed with everything in it afterwards, and (POSIX only) a count of the
// process's open file descriptors.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrune::testing {

class TempDirectory {
 public:
  TempDirectory() {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = (base / ("kestrune-" + std::to_string(random()))).generic_string();
      if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("no fresh temporary directory");
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }
  /// The full name of `name` inside the directory. Every OS the program
  /// runs on takes '/' between the parts of a name.
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

  /// Creates or replaces `name` with exactly `bytes`; returns its full name.
  std::string write(std::string_view name, std::string_view bytes) const {
    const std::string full = file(name);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
  }

  /// The bytes of `name`, empty when it cannot be read.
  std::string read(std::string_view name) const { return readFileBytes(file(name)); }

  static std::string readFileBytes(const std::string& full) {
    std::ifstream in(full, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
};

/// Makes a directory the current one while it lives.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

/// POSIX only: how many file descriptors the process has open now.
inline int openDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

}  // namespace kestrune::testing
