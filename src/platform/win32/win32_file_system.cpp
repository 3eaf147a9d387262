// Windows only: the file calls on the Win32 file API.
#include "platform/win32/win32_file_system.h"

#include <limits>

#include "platform/win32/windows_api.h"

namespace kestrune::platform {

namespace {

HANDLE handleOf(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

/// Both sides spell a failed open as -1.
FileHandle fileHandleOf(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}
static_assert(INVALID_FILE_HANDLE == -1);

bool identityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& identity) {
  return ::GetFileInformationByHandle(handle, &identity) != FALSE;
}

/// The identity of the file `name` leads to. Asking for no access at all,
/// with every share flag, opens even a file that another handle holds
/// exclusively; a directory needs the backup flag.
bool identityOfName(const char* name, BY_HANDLE_FILE_INFORMATION& identity) {
  const win32::OwnedHandle named(
      ::CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return named.valid() && identityOf(named.get(), identity);
}

bool sameIdentity(const BY_HANDLE_FILE_INFORMATION& one, const BY_HANDLE_FILE_INFORMATION& other) {
  return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

/// Whether `name` is the file this process runs from.
bool isOwnExecutable(const char* name) {
  char own[MAX_PATH + 1] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, own, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  BY_HANDLE_FILE_INFORMATION ownIdentity{};
  BY_HANDLE_FILE_INFORMATION namedIdentity{};
  return identityOfName(own, ownIdentity) && identityOfName(name, namedIdentity) &&
         sameIdentity(ownIdentity, namedIdentity);
}

}  // namespace

FileHandle Win32FileSystem::createFile(const char* name, std::uint32_t desiredAccess,
                                       std::uint32_t shareMode, bool inheritHandle,
                                       std::uint32_t creationDisposition,
                                       std::uint32_t flagsAndAttributes) {
  SECURITY_ATTRIBUTES security{};
  security.nLength = sizeof(security);
  security.lpSecurityDescriptor = nullptr;
  security.bInheritHandle = inheritHandle ? TRUE : FALSE;
  const HANDLE opened = ::CreateFileA(name, desiredAccess, shareMode, &security,
                                      creationDisposition, flagsAndAttributes, nullptr);
  if (opened == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) {
    // The running program's file is held by this very run: no wait frees
    // it, so it is refused for good rather than as another program's hold.
    const bool own = isOwnExecutable(name);
    ::SetLastError(own ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION);
  }
  return fileHandleOf(opened);
}

std::uint32_t Win32FileSystem::getFileType(FileHandle file) {
  return ::GetFileType(handleOf(file));
}

std::uint64_t Win32FileSystem::setFilePointer(FileHandle file, std::int64_t distance,
                                              std::uint32_t moveMethod) {
  const auto bits = static_cast<std::uint64_t>(distance);
  auto high = static_cast<LONG>(static_cast<std::int32_t>(bits >> 32));
  const auto low = static_cast<LONG>(static_cast<std::int32_t>(bits & 0xFFFFFFFFU));
  const DWORD newLow = ::SetFilePointer(handleOf(file), low, &high, moveMethod);
  // INVALID_SET_FILE_POINTER is also a valid low part; only the last error
  // tells the two apart.
  if (newLow == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
    return std::numeric_limits<std::uint64_t>::max();
  return (static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32) | newLow;
}

std::uint32_t Win32FileSystem::readFile(FileHandle file, void* buffer, std::uint32_t size) {
  DWORD read = 0;
  ::ReadFile(handleOf(file), buffer, size, &read, nullptr);
  return read;
}

std::uint32_t Win32FileSystem::writeFile(FileHandle file, const void* bytes, std::uint32_t size) {
  DWORD written = 0;
  ::WriteFile(handleOf(file), bytes, size, &written, nullptr);
  return written;
}

bool Win32FileSystem::closeHandle(FileHandle file) {
  return ::CloseHandle(handleOf(file)) != FALSE;
}

bool Win32FileSystem::isSameFile(FileHandle file, const char* name) {
  BY_HANDLE_FILE_INFORMATION held{};
  BY_HANDLE_FILE_INFORMATION named{};
  return identityOfName(name, named) && identityOf(handleOf(file), held) &&
         sameIdentity(held, named);
}

std::uint32_t Win32FileSystem::setErrorMode(std::uint32_t mode) {
  return ::SetErrorMode(mode);
}

void Win32FileSystem::setLastError(std::uint32_t code) {
  ::SetLastError(code);
}

std::uint32_t Win32FileSystem::getLastError() {
  return ::GetLastError();
}

}  // namespace kestrune::platform
