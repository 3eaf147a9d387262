// POSIX only: the file functions over file descriptors.
#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <limits>
#include <string>
#include <string_view>

#include "platform/posix/retry_after_signal.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/write_all.h"

namespace kestrune::platform {

namespace {

static_assert(sizeof(off_t) >= sizeof(std::int64_t), "file offsets must be 64-bit");
static_assert(sizeof(time_t) >= sizeof(std::int64_t), "times must be 64-bit");

/// The Win32 code of an errno value where the call gives it no meaning of
/// its own. Anything without a counterpart reports os_error::INVALID_FUNCTION.
std::uint32_t win32CodeOf(int error) {
  switch (error) {
    case ENOENT:
      return os_error::FILE_NOT_FOUND;
    case ENOTDIR:
      return os_error::PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return os_error::ACCESS_DENIED;
    case EROFS:
      return os_error::WRITE_PROTECT;
    case ETXTBSY:
    case EWOULDBLOCK:
      return os_error::SHARING_VIOLATION;
    case EMFILE:
    case ENFILE:
      return os_error::TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
      return os_error::DISK_FULL;
    case ENAMETOOLONG:
      return os_error::FILENAME_EXCED_RANGE;
    case ENOMEM:
      return os_error::NOT_ENOUGH_MEMORY;
    case EBADF:
      return os_error::INVALID_HANDLE;
    case ELOOP:
      return os_error::CANT_RESOLVE_FILENAME;
    default:
      return os_error::INVALID_FUNCTION;
  }
}

/// The directory that would hold `name`: what comes before its last
/// slash (trailing slashes ignored), or "." when there is none.
std::string parentOf(std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  const auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(name.substr(0, slash));
}

bool isDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

/// A missing name is a missing file when its directory exists, and a
/// missing path otherwise, as Win32 tells the two apart.
std::uint32_t missingNameCode(const char* name) {
  if (name[0] == '\0') return os_error::PATH_NOT_FOUND;
  return isDirectory(parentOf(name)) ? os_error::FILE_NOT_FOUND : os_error::PATH_NOT_FOUND;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Whether `status` is the file this process runs from. Only Linux tells,
/// through /proc; elsewhere the answer is no. An emulator that runs the
/// program answers for it only through the link's text, so that is asked
/// too.
bool isOwnExecutable(const struct stat& status) {
  struct stat own {};
  if (::stat("/proc/self/exe", &own) == 0 && sameFile(own, status)) return true;
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return ::stat(path, &own) == 0 && sameFile(own, status);
}

bool isOwnExecutable(const char* name) {
  struct stat named {};
  return ::stat(name, &named) == 0 && isOwnExecutable(named);
}

std::uint32_t openErrorCode(const char* name, int error) {
  if (error == ENOENT) return missingNameCode(name);
  // A program being run cannot be written. When it is this one, no wait
  // frees it: the refusal is final, not another program's passing hold.
  if (error == ETXTBSY && isOwnExecutable(name)) return os_error::ACCESS_DENIED;
  return win32CodeOf(error);
}

int accessFlags(std::uint32_t desiredAccess) {
  const bool reads = (desiredAccess & READ_ACCESS) != 0;
  const bool writes = (desiredAccess & WRITE_ACCESS) != 0;
  // Writers always append, so bytes that another writer added are never
  // overwritten.
  if (writes) return (reads ? O_RDWR : O_WRONLY) | O_APPEND;
  return O_RDONLY;
}

int openRetrying(const char* name, int flags) {
  return retryAfterSignal(-1, [&] { return ::open(name, flags, 0666); });
}

/// The flock operation that keeps out whom the share mode keeps out, or 0
/// for none. A lock cannot let readers in beside a writer, so an open that
/// writes, or one that shares nothing, excludes every other locking opener;
/// an open that only reads and shares reading lets other such readers in.
/// One that lets writers in takes no lock at all.
int lockOperationFor(std::uint32_t desiredAccess, std::uint32_t shareMode) {
  if ((shareMode & SHARE_WRITING) != 0) return 0;
  const bool onlyReads = (desiredAccess & WRITE_ACCESS) == 0;
  if (onlyReads && (shareMode & SHARE_READING) != 0) return LOCK_SH;
  return LOCK_EX;
}

int lockRetrying(PosixFileSystem::LockCall lock, int fd, int operation) {
  return retryAfterSignal(-1, lock, fd, operation | LOCK_NB);
}

/// Some network and FUSE mounts cannot lock at all; their files are then
/// as exclusive as the OS allows, which is not at all.
bool locksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

/// 0 when `fd` is locked by `operation` or cannot be locked on its file
/// system, else the Win32 code of the refusal.
std::uint32_t lockHeld(PosixFileSystem::LockCall lock, int fd, int operation) {
  if (lockRetrying(lock, fd, operation) == 0) return os_error::SUCCESS;
  const int error = errno;
  if (locksUnsupported(error)) return os_error::SUCCESS;
  return win32CodeOf(error);
}

/// 0 when the freshly opened `fd` may be handed out, else the Win32 code
/// that refuses it.
std::uint32_t settleOpened(PosixFileSystem::LockCall lock, int fd, int lockOperation, bool writes) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return win32CodeOf(errno);
  if (S_ISDIR(status.st_mode)) return os_error::ACCESS_DENIED;
  // Where the OS lets a running program be opened for writing (under an
  // emulator, say), this run still never writes its own file.
  if (writes && S_ISREG(status.st_mode) && isOwnExecutable(status)) return os_error::ACCESS_DENIED;
  // Only a disk file is shared out by locks: a device, pipe or socket opens
  // whatever else holds it, as Win32 devices do.
  if (lockOperation != 0 && S_ISREG(status.st_mode)) {
    const std::uint32_t refusal = lockHeld(lock, fd, lockOperation);
    if (refusal != os_error::SUCCESS) return refusal;
  }
  // O_NONBLOCK only kept the open of a FIFO without a writer from hanging;
  // reads and writes block as usual.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return win32CodeOf(errno);
  return os_error::SUCCESS;
}

int descriptorOf(FileHandle file) {
  if (file < 0 || file > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(file);
}

}  // namespace

FileHandle PosixFileSystem::createFile(const char* name, std::uint32_t desiredAccess,
                                       std::uint32_t shareMode, bool inheritHandle,
                                       std::uint32_t creationDisposition,
                                       std::uint32_t /*flagsAndAttributes*/) {
  if (creationDisposition != OPEN_ONLY_EXISTING && creationDisposition != OPEN_OR_CREATE) {
    lastError_ = os_error::INVALID_PARAMETER;
    return INVALID_FILE_HANDLE;
  }
  int flags = accessFlags(desiredAccess) | O_NOCTTY | O_NONBLOCK;
  if (creationDisposition == OPEN_OR_CREATE) flags |= O_CREAT;
  if (!inheritHandle) flags |= O_CLOEXEC;

  const int opened = openRetrying(name, flags);
  if (opened < 0) {
    lastError_ = openErrorCode(name, errno);
    return INVALID_FILE_HANDLE;
  }
  const int fd = aboveStandardDescriptors(opened);
  if (fd < 0) {
    lastError_ = win32CodeOf(errno);
    return INVALID_FILE_HANDLE;
  }
  const bool writes = (desiredAccess & WRITE_ACCESS) != 0;
  const std::uint32_t refusal =
      settleOpened(lock_, fd, lockOperationFor(desiredAccess, shareMode), writes);
  if (refusal != os_error::SUCCESS) {
    ::close(fd);
    lastError_ = refusal;
    return INVALID_FILE_HANDLE;
  }
  lastError_ = os_error::SUCCESS;
  return fd;
}

std::uint32_t PosixFileSystem::getFileType(FileHandle file) {
  struct stat status {};
  if (::fstat(descriptorOf(file), &status) != 0) {
    lastError_ = win32CodeOf(errno);
    return FILE_KIND_UNKNOWN;
  }
  if (S_ISREG(status.st_mode)) return FILE_KIND_DISK;
  if (S_ISCHR(status.st_mode)) return FILE_KIND_CHAR;
  return FILE_KIND_PIPE;
}

std::uint64_t PosixFileSystem::setFilePointer(FileHandle file, std::int64_t distance,
                                              std::uint32_t moveMethod) {
  int whence = SEEK_SET;
  if (moveMethod == SEEK_FROM_CURRENT) whence = SEEK_CUR;
  if (moveMethod == SEEK_FROM_END) whence = SEEK_END;
  if (moveMethod != SEEK_FROM_BEGIN && moveMethod != SEEK_FROM_CURRENT &&
      moveMethod != SEEK_FROM_END) {
    lastError_ = os_error::INVALID_PARAMETER;
    return INVALID_FILE_POINTER;
  }
  const off_t offset = ::lseek(descriptorOf(file), static_cast<off_t>(distance), whence);
  if (offset >= 0) return static_cast<std::uint64_t>(offset);
  if (errno == EINVAL)
    lastError_ = os_error::NEGATIVE_SEEK;
  else if (errno == ESPIPE)
    lastError_ = os_error::INVALID_FUNCTION;
  else
    lastError_ = win32CodeOf(errno);
  return INVALID_FILE_POINTER;
}

std::uint32_t PosixFileSystem::readFile(FileHandle file, void* buffer, std::uint32_t size) {
  const ssize_t count = retryAfterSignal(-1, ::read, descriptorOf(file), buffer, std::size_t{size});
  if (count >= 0) return static_cast<std::uint32_t>(count);
  lastError_ = win32CodeOf(errno);
  return 0;
}

std::uint32_t PosixFileSystem::writeFile(FileHandle file, const void* bytes, std::uint32_t size) {
  const WriteResult result =
      writeAll(descriptorOf(file), std::string_view(static_cast<const char*>(bytes), size));
  // A failure after some bytes landed (typically a full disk) is reported
  // as the short write POSIX gives; before any byte landed it is the error.
  if (result.error != 0 && result.written == 0) lastError_ = win32CodeOf(result.error);
  return static_cast<std::uint32_t>(result.written);
}

bool PosixFileSystem::closeHandle(FileHandle file) {
  // The one call not made again after a signal: the descriptor is gone
  // even when close reports EINTR, and a second close could hit a
  // descriptor another open has been given since. So EINTR counts as closed.
  if (::close(descriptorOf(file)) == 0 || errno == EINTR) return true;
  lastError_ = win32CodeOf(errno);
  return false;
}

bool PosixFileSystem::isSameFile(FileHandle file, const char* name) {
  struct stat held {};
  struct stat named {};
  if (::fstat(descriptorOf(file), &held) != 0 || ::stat(name, &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

PosixFileSystem::LockCall PosixFileSystem::defaultLock() {
  return ::flock;
}

std::uint32_t PosixFileSystem::setErrorMode(std::uint32_t mode) {
  const std::uint32_t previous = errorMode_;
  errorMode_ = mode;
  return previous;
}

}  // namespace kestrune::platform
