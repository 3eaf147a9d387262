// Windows only: the one header that includes <windows.h>, and the owner of
// a Win32 handle.
#pragma once

// <windows.h> defines macros named like constants of the OS-free platform
// headers (GENERIC_READ, FILE_BEGIN, SHIFT_PRESSED, ...). Those headers come
// first, so their declarations are read before the macros exist, whatever
// order an includer lists its headers in. Code that includes this header
// uses the Win32 macros for those names, never the platform:: constants,
// and so keeps away from headers whose inline code names them (such as the
// file layer's): those leave this header out.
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

static_assert(std::is_same_v<HANDLE, void*>, "the win32 headers carry handles as void*");

/// Owns one Win32 handle and closes it when it goes. Null and
/// INVALID_HANDLE_VALUE both mean "no handle".
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  /// Gives up ownership without closing.
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  /// Closes the handle now, if there is one.
  void reset() {
    if (valid()) ::CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace kestrune::platform::win32
