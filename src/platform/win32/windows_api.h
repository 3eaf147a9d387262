// Windows only: the one header that includes <windows.h>, and the owner of
// a Win32 handle.
#pragma once

#include "platform/console.h"
#include "platform/file_system.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <type_traits>

namespace kestrune::platform::win32 {

// Breaks the build if HANDLE is ever carried as another type, since the code here treats it as
// void*.
static_assert(std::is_same_v<HANDLE, void*>, "the win32 headers carry handles as void*");

// The OS-free constants are passed to the API unchanged, so each must equal
// the Win32 value it stands for.
static_assert(READ_ACCESS == GENERIC_READ && WRITE_ACCESS == GENERIC_WRITE);
// creationDispositionOf hands these straight to createFile.
static_assert(OPEN_ONLY_EXISTING == OPEN_EXISTING && OPEN_OR_CREATE == OPEN_ALWAYS);
static_assert(ATTRIBUTES_NORMAL == FILE_ATTRIBUTE_NORMAL);
// openOnOs compares the getFileType result with FILE_KIND_DISK, so these must be the FILE_TYPE_*
// values.
static_assert(FILE_KIND_UNKNOWN == FILE_TYPE_UNKNOWN && FILE_KIND_DISK == FILE_TYPE_DISK &&
              FILE_KIND_CHAR == FILE_TYPE_CHAR && FILE_KIND_PIPE == FILE_TYPE_PIPE);
// shareModeOf ORs SHARE_READING into the share mode that createFile passes on to CreateFileA.
static_assert(SHARE_READING == FILE_SHARE_READ && SHARE_WRITING == FILE_SHARE_WRITE);
static_assert(SEEK_FROM_BEGIN == FILE_BEGIN && SEEK_FROM_CURRENT == FILE_CURRENT &&
              SEEK_FROM_END == FILE_END);
// setFilePointer's failure value, UINT64_MAX, must be what callers see as INVALID_FILE_POINTER.
static_assert(INVALID_FILE_POINTER == static_cast<std::uint64_t>(-1));
static_assert(ERROR_MODE_NO_CRITICAL_BOX == SEM_FAILCRITICALERRORS &&
              ERROR_MODE_NO_OPEN_FILE_BOX == SEM_NOOPENFILEERRORBOX);
static_assert(KEY_STATE_RIGHT_ALT == RIGHT_ALT_PRESSED && KEY_STATE_LEFT_ALT == LEFT_ALT_PRESSED &&
              KEY_STATE_RIGHT_CTRL == RIGHT_CTRL_PRESSED &&
              KEY_STATE_LEFT_CTRL == LEFT_CTRL_PRESSED && KEY_STATE_SHIFT == SHIFT_PRESSED &&
              KEY_STATE_NUM_LOCK == NUMLOCK_ON && KEY_STATE_SCROLL_LOCK == SCROLLLOCK_ON &&
              KEY_STATE_CAPS_LOCK == CAPSLOCK_ON && KEY_STATE_ENHANCED == ENHANCED_KEY);
// mapOsError looks up the codes GetLastError leaves, so each os_error code listed here must be the
// Win32 number itself.
static_assert(os_error::INVALID_FUNCTION == ERROR_INVALID_FUNCTION &&
              os_error::FILE_NOT_FOUND == ERROR_FILE_NOT_FOUND &&
              os_error::PATH_NOT_FOUND == ERROR_PATH_NOT_FOUND &&
              os_error::TOO_MANY_OPEN_FILES == ERROR_TOO_MANY_OPEN_FILES &&
              os_error::ACCESS_DENIED == ERROR_ACCESS_DENIED &&
              os_error::INVALID_HANDLE == ERROR_INVALID_HANDLE &&
              os_error::NOT_ENOUGH_MEMORY == ERROR_NOT_ENOUGH_MEMORY &&
              os_error::WRITE_PROTECT == ERROR_WRITE_PROTECT &&
              os_error::SHARING_VIOLATION == ERROR_SHARING_VIOLATION &&
              os_error::LOCK_VIOLATION == ERROR_LOCK_VIOLATION &&
              os_error::HANDLE_EOF == ERROR_HANDLE_EOF &&
              os_error::HANDLE_DISK_FULL == ERROR_HANDLE_DISK_FULL &&
              os_error::INVALID_PARAMETER == ERROR_INVALID_PARAMETER &&
              os_error::DISK_FULL == ERROR_DISK_FULL &&
              os_error::INVALID_NAME == ERROR_INVALID_NAME &&
              os_error::NEGATIVE_SEEK == ERROR_NEGATIVE_SEEK &&
              os_error::ALREADY_EXISTS == ERROR_ALREADY_EXISTS &&
              os_error::FILENAME_EXCED_RANGE == ERROR_FILENAME_EXCED_RANGE &&
              os_error::CANT_RESOLVE_FILENAME == ERROR_CANT_RESOLVE_FILENAME);

/// Owns one Win32 handle and closes it when it goes. Null and
/// INVALID_HANDLE_VALUE both mean "no handle".
class OwnedHandle {
 public:
  // Starts with no handle, so destruction then closes nothing.
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  // No copies: two owners would close one handle twice.
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  // The source is left holding null, so only the new owner closes the handle.
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    // Without this check a self-move would close the handle in reset and then keep null.
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }

  HANDLE get() const { return handle_; }
  // Win32 functions report a missing handle with null or INVALID_HANDLE_VALUE depending on the
  // call, so both count as none.
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  /// Gives up ownership without closing.
  HANDLE release() {
    HANDLE handle = handle_;
    // From here the caller alone must close the handle.
    handle_ = nullptr;
    return handle;
  }
  /// Closes the handle now, if there is one.
  void reset() {
    if (valid()) ::CloseHandle(handle_);
    // handle_ is nulled whether or not CloseHandle succeeded, and INVALID_HANDLE_VALUE becomes
    // null too, so the destructor or a second reset never closes it again.
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace kestrune::platform::win32
