// Windows only: a fresh temporary directory per test, removed with
// everything in it afterwards, and small helpers for the files in it.
// Free of <windows.h>, so tests of the program's upper layers can use it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrune::testing {

class Win32TempDirectory {
 public:
  Win32TempDirectory() {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = (base / ("kestrune-" + std::to_string(random()))).string();
      if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("no fresh temporary directory");
  }
  ~Win32TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Win32TempDirectory(const Win32TempDirectory&) = delete;
  Win32TempDirectory& operator=(const Win32TempDirectory&) = delete;

  const std::string& path() const { return path_; }
  /// The full name of `name` inside the directory.
  std::string file(std::string_view name) const { return path_ + "\\" + std::string(name); }

  /// Creates or replaces `name` with exactly `bytes`; returns its full name.
  std::string write(std::string_view name, std::string_view bytes) const {
    const std::string full = file(name);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
  }

  /// The bytes of `name`, empty when it cannot be read.
  std::string read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
};

/// Makes a directory the current directory while it lives.
class CurrentDirectoryScope {
 public:
  explicit CurrentDirectoryScope(const std::string& path)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CurrentDirectoryScope() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
  CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace kestrune::testing
