// POSIX only: test folders on the real file system.
#include "platform/posix/posix_file_system.h"
#include "support/temp_directory.h"
#include "support/test_folder.h"

namespace kestrune::testing {

namespace {

class PosixFolder final : public TestFolder {
 public:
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
  std::string deviceName() const override { return "/dev/null"; }

 private:
  TempDirectory directory_;
  platform::PosixFileSystem files_;
};

}  // namespace

std::unique_ptr<TestFolder> makeNativeFolder() {
  return std::make_unique<PosixFolder>();
}

}  // namespace kestrune::testing
