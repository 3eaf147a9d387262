// Windows only: test folders on the real file system.
#include "platform/win32/win32_file_system.h"
#include "support/native_folder.h"

namespace kestrune::testing {

std::unique_ptr<TestFolder> makeNativeFolder() {
  return std::make_unique<NativeFolder<platform::Win32FileSystem>>("NUL");
}

}  // namespace kestrune::testing
