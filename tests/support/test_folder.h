// A folder of files for a test, on the in-memory file system or on the real
// one of this OS, together with the file system that reaches it, so one
// test can run on either.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "support/memory_file_system.h"

namespace kestrune::testing {

class TestFolder {
 public:
  virtual ~TestFolder() = default;

  /// The file system the folder lives on.
  virtual platform::FileSystem& files() = 0;
  /// The full name of `name` inside the folder.
  virtual std::string file(std::string_view name) const = 0;
  /// Creates or replaces the file `name` with exactly `bytes`; returns its
  /// full name.
  virtual std::string write(std::string_view name, std::string_view bytes) = 0;
  /// The bytes of the file `name`; empty when there is none.
  virtual std::string read(std::string_view name) const = 0;
  virtual bool exists(std::string_view name) const = 0;
  virtual void makeDirectory(std::string_view name) = 0;
  /// A character device that opens in every mode and swallows writes.
  virtual std::string deviceName() const = 0;
};

/// A folder on a file system of its own, held in memory.
class MemoryFolder final : public TestFolder {
 public:
  MemoryFolder() { memory_.addDirectory(PATH); }

  platform::MemoryFileSystem& memory() { return memory_; }

  platform::FileSystem& files() override { return memory_; }
  std::string file(std::string_view name) const override {
    return std::string(PATH) + "/" + std::string(name);
  }
  std::string write(std::string_view name, std::string_view bytes) override {
    memory_.addFile(file(name), bytes);
    return file(name);
  }
  std::string read(std::string_view name) const override { return memory_.contents(file(name)); }
  bool exists(std::string_view name) const override { return memory_.exists(file(name)); }
  void makeDirectory(std::string_view name) override { memory_.addDirectory(file(name)); }
  std::string deviceName() const override { return "NUL"; }

 private:
  static constexpr std::string_view PATH = "/tmp/kestrune";
  platform::MemoryFileSystem memory_;
};

/// A fresh temporary directory on the real file system of this OS, removed
/// afterwards, reached through this OS's back end.
std::unique_ptr<TestFolder> makeNativeFolder();

}  // namespace kestrune::testing
