// A file system decorator that passes every call on to a real one, counts
// the calls, keeps the bytes of every write, and makes a chosen call fail
// the way a sick disk would: with an OS error code, or by writing short.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kestrune::testing {

enum class FileCall { create, fileType, seek, read, write, close, count };

class FaultFileSystem final : public platform::FileSystem {
 public:
  explicit FaultFileSystem(platform::FileSystem& inner) : inner_(inner) {}

  /// Makes the call of `call` after the next `skip` ones fail once with
  /// `osError`, without reaching the real file system.
  void failCall(FileCall call, std::uint32_t osError, int skip = 0) {
    faults_[index(call)] = Fault{skip, osError};
  }
  /// The next write hands only its first `keep` bytes on and reports them
  /// as written, without an error: the short write of a full disk.
  void shortenNextWrite(std::uint32_t keep) { shortWrite_ = keep; }
  /// Makes getFileType answer `type` from now on.
  void reportFileType(std::uint32_t type) { fileType_ = type; }

  int calls(FileCall call) const { return calls_[index(call)]; }
  /// The bytes that reached the real file system, one entry per write.
  const std::vector<std::string>& writes() const { return writes_; }
  /// Every mode passed to setErrorMode, in order.
  const std::vector<std::uint32_t>& errorModes() const { return errorModes_; }
  void resetCounts() {
    calls_ = {};
    writes_.clear();
    errorModes_.clear();
  }

  platform::FileHandle createFile(const char* name, std::uint32_t desiredAccess,
                                  std::uint32_t shareMode, bool inheritHandle,
                                  std::uint32_t creationDisposition,
                                  std::uint32_t flagsAndAttributes) override {
    if (injected(FileCall::create)) return platform::INVALID_FILE_HANDLE;
    lastName_ = name;
    return inner_.createFile(name, desiredAccess, shareMode, inheritHandle, creationDisposition,
                             flagsAndAttributes);
  }
  std::uint32_t getFileType(platform::FileHandle file) override {
    if (injected(FileCall::fileType)) return 0;
    if (fileType_) return *fileType_;
    return inner_.getFileType(file);
  }
  std::uint64_t setFilePointer(platform::FileHandle file, std::int64_t distance,
                               std::uint32_t moveMethod) override {
    if (injected(FileCall::seek)) return 0;
    return inner_.setFilePointer(file, distance, moveMethod);
  }
  std::uint32_t readFile(platform::FileHandle file, void* buffer, std::uint32_t size) override {
    if (injected(FileCall::read)) return 0;
    return inner_.readFile(file, buffer, size);
  }
  std::uint32_t writeFile(platform::FileHandle file, const void* bytes,
                          std::uint32_t size) override {
    if (injected(FileCall::write)) return 0;
    if (shortWrite_ && *shortWrite_ < size) size = *shortWrite_;
    shortWrite_.reset();
    const std::uint32_t written = inner_.writeFile(file, bytes, size);
    writes_.emplace_back(static_cast<const char*>(bytes), written);
    return written;
  }
  bool closeHandle(platform::FileHandle file) override {
    // A failing close still releases the file, as the OS does.
    const bool closed = inner_.closeHandle(file);
    if (injected(FileCall::close)) return false;
    return closed;
  }
  bool isSameFile(platform::FileHandle file, const char* name) override {
    return inner_.isSameFile(file, name);
  }
  std::uint32_t setErrorMode(std::uint32_t mode) override {
    errorModes_.push_back(mode);
    return inner_.setErrorMode(mode);
  }
  void setLastError(std::uint32_t code) override { inner_.setLastError(code); }
  std::uint32_t getLastError() override { return inner_.getLastError(); }

  /// The name the last createFile that reached the real file system saw.
  const std::string& lastName() const { return lastName_; }

 private:
  struct Fault {
    int skip;
    std::uint32_t osError;
  };

  static std::size_t index(FileCall call) { return static_cast<std::size_t>(call); }

  /// Counts the call; true when it is the one to fail, with the error set.
  bool injected(FileCall call) {
    ++calls_[index(call)];
    std::optional<Fault>& fault = faults_[index(call)];
    if (!fault) return false;
    if (fault->skip-- > 0) return false;
    inner_.setLastError(fault->osError);
    fault.reset();
    return true;
  }

  static constexpr std::size_t CALL_KINDS = static_cast<std::size_t>(FileCall::count);

  platform::FileSystem& inner_;
  std::array<std::optional<Fault>, CALL_KINDS> faults_{};
  std::array<int, CALL_KINDS> calls_{};
  std::optional<std::uint32_t> shortWrite_;
  std::optional<std::uint32_t> fileType_;
  std::vector<std::string> writes_;
  std::vector<std::uint32_t> errorModes_;
  std::string lastName_;
};

}  // namespace kestrune::testing
