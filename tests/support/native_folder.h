// A test folder on the real file system, reached through the back end
// `NativeFiles`; each OS's support file names its back end and a device.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "support/temp_directory.h"
#include "support/test_folder.h"

namespace kestrune::testing {

template <class NativeFiles>
class NativeFolder final : public TestFolder {
 public:
  explicit NativeFolder(std::string device) : device_(std::move(device)) {}

  platform::FileSystem& files() override { return files_; }
  std::string file(std::string_view name) const override { return directory_.file(name); }
  std::string write(std::string_view name, std::string_view bytes) override {
    return directory_.write(name, bytes);
  }
  std::string read(std::string_view name) const override { return directory_.read(name); }
  bool exists(std::string_view name) const override {
    return std::filesystem::exists(directory_.file(name));
  }
  void makeDirectory(std::string_view name) override {
    std::filesystem::create_directories(directory_.file(name));
  }
  std::string deviceName() const override { return device_; }

 private:
  TempDirectory directory_;
  NativeFiles files_;
  std::string device_;
};

}  // namespace kestrune::testing
