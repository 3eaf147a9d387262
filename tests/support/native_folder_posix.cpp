// POSIX only: test folders on the real file system.
#include "platform/posix/posix_file_system.h"
#include "support/native_folder.h"

namespace kestrune::testing {

std::unique_ptr<TestFolder> makeNativeFolder() {
  return std::make_unique<NativeFolder<platform::PosixFileSystem>>("/dev/null");
}

}  // namespace kestrune::testing
