// A back end the file-system contract runs on, and the few ways in which it
// departs from the others on purpose. Each back end's own test file says
// what it is; the contract checks every back end its test program holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

#include "support/test_folder.h"

namespace kestrune::testing {

struct FileSystemBackEnd {
  const char* name;
  std::function<std::unique_ptr<TestFolder>()> make;
  /// Names follow the Win32 rules: either slash, any case, trailing dots and
  /// blanks dropped, some bytes refused. Otherwise a name is its bytes.
  bool win32Names;
  /// An open that finds the file already there leaves ALREADY_EXISTS behind,
  /// as Win32 does; otherwise it leaves 0.
  bool reportsAnExistingFile;
  /// Any Win32 disposition is passed on to the OS; otherwise only the two the
  /// file layer uses are known and the rest are refused.
  bool takesEveryWin32Disposition;
  /// An opener that lets writers in takes no lock, so a holder that shares
  /// nothing cannot keep it out (POSIX locks); otherwise every share mode is
  /// honoured both ways.
  bool aWriteSharerTakesNoLock;
  /// Every write lands at the end of the file wherever the pointer stands,
  /// so that appends by two programs never overwrite each other; otherwise
  /// a write lands at the pointer.
  bool writesAlwaysAppend;
  /// Handles are Win32 handles, where -1 names the process itself rather
  /// than no handle.
  bool win32Handles;
  /// The error mode belongs to the process, so its first value is whatever
  /// the process had; otherwise each file system starts from 0.
  bool processWideErrorMode;
  /// How many handles or descriptors the back end holds open now; a refused
  /// open must not change it.
  std::function<std::size_t(TestFolder&)> openCount;
  /// How many names the back end holds in and around the folder now.
  std::function<std::size_t(TestFolder&)> entryCount;
};

/// A row in messages: its name.
inline void PrintTo(const FileSystemBackEnd& row, std::ostream* os) {
  *os << row.name;
}

/// The names under the folder on the real file system.
inline std::size_t entriesOnDisk(TestFolder& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::recursive_directory_iterator(folder.file(""))) {
    ++count;
  }
  return count;
}

/// The in-memory file system.
FileSystemBackEnd memoryBackEnd();
/// This OS's own file system.
FileSystemBackEnd nativeBackEnd();

}  // namespace kestrune::testing
