// A file system held in memory: directories, files and devices under one
// root, the open handles with their share modes and file pointers, and the
// free space left. Every call answers as the Win32 file calls do, with the
// same error codes the real back ends report, so the file layer and whole
// runs can be tested on it on every OS. Tests set files up, read them back,
// hold files, forbid them or fill the disk through its own methods.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kestrune::platform {

class MemoryFileSystem final : public FileSystem {
 public:
  /// An empty root directory holding only the device "NUL", no open
  /// handles, and unlimited free space.
  MemoryFileSystem();

  /// Names are paths of components split at '/' or '\'; empty and "."
  /// components are skipped and ".." steps out, so every name is taken
  /// from the root, which is also the current directory. Components are
  /// compared without regard to ASCII case, and the last one loses its
  /// trailing blanks and dots, as Win32 names do. Fails with PATH_NOT_FOUND
  /// for a missing or non-directory parent, FILE_NOT_FOUND for a missing
  /// file, ACCESS_DENIED for a directory or a forbidden file (or a read-only
  /// one opened for writing), SHARING_VIOLATION while a handle whose share
  /// mode excludes this open is open, INVALID_NAME for a name holding one of
  /// "<>| or a control byte, FILENAME_EXCED_RANGE for a component longer than
  /// 255 bytes, and INVALID_PARAMETER for a disposition other than
  /// OPEN_ONLY_EXISTING and OPEN_OR_CREATE. OPEN_OR_CREATE creates a missing
  /// file empty; on an existing one it succeeds with ALREADY_EXISTS left in
  /// the last error. (Codes are os_error's.)
  FileHandle createFile(const char* name, std::uint32_t desiredAccess, std::uint32_t shareMode,
                        bool inheritHandle, std::uint32_t creationDisposition,
                        std::uint32_t flagsAndAttributes) override;
  /// FILE_KIND_DISK for a file, FILE_KIND_CHAR for a device; FILE_KIND_UNKNOWN with INVALID_HANDLE
  /// for a handle that is not open.
  std::uint32_t getFileType(FileHandle file) override;
  /// SEEK_FROM_BEGIN, SEEK_FROM_CURRENT or SEEK_FROM_END; a pointer past the
  /// end is allowed. A target before the start fails with NEGATIVE_SEEK, an
  /// unknown method with INVALID_PARAMETER; both return INVALID_FILE_POINTER. A device's pointer
  /// stays 0.
  std::uint64_t setFilePointer(FileHandle file, std::int64_t distance,
                               std::uint32_t moveMethod) override;
  /// Reads from the file pointer; 0 bytes and no error at the end. A
  /// device gives what is left of its input. Fails with ACCESS_DENIED without
  /// READ_ACCESS.
  std::uint32_t readFile(FileHandle file, void* buffer, std::uint32_t size) override;
  /// Writes at the file pointer, filling any gap before it with zero bytes.
  /// Writes only as many bytes as the free space holds: a short count
  /// without an error, or 0 with DISK_FULL when nothing fits. Fails with ACCESS_DENIED
  /// without WRITE_ACCESS. A device takes every byte.
  std::uint32_t writeFile(FileHandle file, const void* bytes, std::uint32_t size) override;
  /// Releases the handle and its share mode; false with INVALID_HANDLE when not open.
  bool closeHandle(FileHandle file) override;
  /// Whether `name`, spelt any way the names above allow, leads to the
  /// entry open on `file`. False for a handle that is not open.
  bool isSameFile(FileHandle file, const char* name) override;

  std::uint32_t setErrorMode(std::uint32_t mode) override;
  void setLastError(std::uint32_t code) override { lastError_ = code; }
  std::uint32_t getLastError() override { return lastError_; }

  // ---- setting up and looking at the contents, for tests

  /// Creates or replaces the file `name` with exactly `bytes`, creating the
  /// directories on its way. Handles already open on it see the new bytes.
  void addFile(std::string_view name, std::string_view bytes);
  /// Creates the directory `name` and those on its way.
  void addDirectory(std::string_view name);
  /// Creates the device `name`: it opens in any mode, takes every write
  /// and gives the bytes of `input` to its readers, each byte once, then
  /// nothing, like "NUL" or a pipe whose writer has finished.
  void addDevice(std::string_view name, std::string_view input = {});
  /// Every open of the existing `name` fails with ERROR_ACCESS_DENIED, as
  /// for a file the user may not read.
  void forbid(std::string_view name);
  /// Opens of the existing `name` with WRITE_ACCESS fail with
  /// ERROR_ACCESS_DENIED.
  void setReadOnly(std::string_view name, bool readOnly);
  /// How many more bytes the writes may add to all files together.
  void setFreeSpace(std::uint64_t bytes) { freeSpace_ = bytes; }

  bool exists(std::string_view name) const;
  bool isFile(std::string_view name) const;
  /// The bytes of the file `name`; empty when there is no such file.
  std::string contents(std::string_view name) const;
  /// How many files, directories and devices there are, the root and
  /// "NUL" not counted.
  std::size_t entryCount() const;
  /// How many handles are open now.
  std::size_t openHandleCount() const { return handles_.size(); }
  /// Called with the name each time an open is refused because another
  /// handle holds the file; a test can close that handle from here, as
  /// another program would after a while.
  void onSharingViolation(std::function<void(std::string_view name)> handler) {
    sharingViolationHandler_ = std::move(handler);
  }

 private:
  enum class EntryKind { file, directory, device };
  struct Entry {
    EntryKind kind = EntryKind::file;
    std::string bytes;
    bool readOnly = false;
    bool forbidden = false;
  };
  struct OpenHandle {
    std::string key;
    std::shared_ptr<Entry> entry;
    std::uint32_t access = 0;
    std::uint32_t shareMode = 0;
    std::uint64_t pointer = 0;
  };
  /// A name taken apart: the key of its entry and of its parent, or the
  /// Win32 code that refuses it.
  struct Path {
    std::string key;
    std::string parentKey;
    std::uint32_t refusal = 0;
  };

  static Path pathOf(std::string_view name);
  std::shared_ptr<Entry> find(const std::string& key) const;
  std::shared_ptr<Entry> add(std::string_view name, EntryKind kind);
  std::uint32_t checkOpen(const Path& path, std::uint32_t desiredAccess, std::uint32_t shareMode,
                          std::uint32_t creationDisposition) const;
  bool sharingAllows(const std::string& key, std::uint32_t desiredAccess,
                     std::uint32_t shareMode) const;
  OpenHandle* handleOf(FileHandle file);
  std::uint32_t fail(std::uint32_t code);

  std::map<std::string, std::shared_ptr<Entry>> entries_;
  std::map<FileHandle, OpenHandle> handles_;
  FileHandle nextHandle_ = 4;
  std::uint64_t freeSpace_ = std::numeric_limits<std::uint64_t>::max();
  std::uint32_t lastError_ = 0;
  std::uint32_t errorMode_ = 0;
  std::function<void(std::string_view)> sharingViolationHandler_;
};

}  // namespace kestrune::platform
