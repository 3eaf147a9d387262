// A file system decorator that passes every call on to a real one, counts
// the calls, keeps the bytes of every write, and makes a chosen call fail
// the way a sick disk or a busy file would: with an OS error code, by
// moving only part of the bytes, or by finding the file held by another
// program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kestrune::testing {

/// The kinds of call counted; `lock` is the check, at every open, whether
/// another program holds the file.
enum class FileCall { create, fileType, seek, read, write, close, lock, count };

/// Lives through each call; a test that must keep the decorator's own work
/// out of something (an allocation count) gives its own.
struct NoCallGuard {};

template <class CallGuard>
class BasicFaultFileSystem final : public platform::FileSystem {
 public:
  explicit BasicFaultFileSystem(platform::FileSystem& inner) : inner_(inner) {}

  /// Makes the call of `call` after the next `skip` ones fail once with
  /// `osError`, without reaching the real file system.
  void failCall(FileCall call, std::uint32_t osError, int skip = 0) {
    faults_[index(call)] = Fault{skip, false, osError};
  }
  /// Makes the read or write after the next `skip` ones move only half its
  /// bytes, without an error: a call cut short, as by a signal.
  void shortenCall(FileCall call, int skip = 0) { faults_[index(call)] = Fault{skip, true, 0}; }
  /// The next write hands only its first `keep` bytes on and reports them
  /// as written, without an error: the short write of a full disk.
  void shortenNextWrite(std::uint32_t keep) { shortWrite_ = keep; }
  /// The open after the next `skip` ones finds its file held by another
  /// program: that once, or (`forGood`) at every open of it from then on.
  void holdFile(int skip, bool forGood) { hold_ = Hold{skip, forGood}; }
  /// Makes getFileType answer `type` from now on, wherever the real call
  /// succeeds: a disk file seen as a device.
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
  /// The name the last createFile that reached the real file system saw.
  const std::string& lastName() const { return lastName_; }

  platform::FileHandle createFile(const char* name, std::uint32_t desiredAccess,
                                  std::uint32_t shareMode, bool inheritHandle,
                                  std::uint32_t creationDisposition,
                                  std::uint32_t flagsAndAttributes) override {
    [[maybe_unused]] const CallGuard guard{};
    if (isHeld(name)) {
      inner_.setLastError(platform::os_error::SHARING_VIOLATION);
      return platform::INVALID_FILE_HANDLE;
    }
    if (meet(FileCall::create)) return platform::INVALID_FILE_HANDLE;
    lastName_ = name;
    return inner_.createFile(name, desiredAccess, shareMode, inheritHandle, creationDisposition,
                             flagsAndAttributes);
  }
  std::uint32_t getFileType(platform::FileHandle file) override {
    [[maybe_unused]] const CallGuard guard{};
    if (meet(FileCall::fileType)) return 0;
    const std::uint32_t type = inner_.getFileType(file);
    return fileType_ && type != 0 ? *fileType_ : type;
  }
  std::uint64_t setFilePointer(platform::FileHandle file, std::int64_t distance,
                               std::uint32_t moveMethod) override {
    [[maybe_unused]] const CallGuard guard{};
    if (meet(FileCall::seek)) return platform::INVALID_FILE_POINTER;
    return inner_.setFilePointer(file, distance, moveMethod);
  }
  std::uint32_t readFile(platform::FileHandle file, void* buffer, std::uint32_t size) override {
    [[maybe_unused]] const CallGuard guard{};
    if (const auto fault = meet(FileCall::read)) {
      if (!fault->shortens) return 0;
      size = (size + 1) / 2;
    }
    return inner_.readFile(file, buffer, size);
  }
  std::uint32_t writeFile(platform::FileHandle file, const void* bytes,
                          std::uint32_t size) override {
    [[maybe_unused]] const CallGuard guard{};
    if (const auto fault = meet(FileCall::write)) {
      if (!fault->shortens) return 0;
      size /= 2;
    }
    if (shortWrite_ && *shortWrite_ < size) size = *shortWrite_;
    shortWrite_.reset();
    const std::uint32_t written = inner_.writeFile(file, bytes, size);
    writes_.emplace_back(static_cast<const char*>(bytes), written);
    return written;
  }
  bool closeHandle(platform::FileHandle file) override {
    [[maybe_unused]] const CallGuard guard{};
    // A failing close still releases the file, as the OS does.
    const bool closed = inner_.closeHandle(file);
    if (meet(FileCall::close)) return false;
    return closed;
  }
  bool isSameFile(platform::FileHandle file, const char* name) override {
    [[maybe_unused]] const CallGuard guard{};
    return inner_.isSameFile(file, name);
  }
  std::uint32_t setErrorMode(std::uint32_t mode) override {
    [[maybe_unused]] const CallGuard guard{};
    errorModes_.push_back(mode);
    return inner_.setErrorMode(mode);
  }
  void setLastError(std::uint32_t code) override { inner_.setLastError(code); }
  std::uint32_t getLastError() override { return inner_.getLastError(); }

 private:
  struct Fault {
    int skip;
    bool shortens;  ///< moves half the bytes instead of failing
    std::uint32_t osError;
  };
  struct Hold {
    int skip;
    bool forGood;
  };

  static std::size_t index(FileCall call) { return static_cast<std::size_t>(call); }

  /// Counts the call; the fault it meets when it is the chosen one, with
  /// the error of a failing one set.
  std::optional<Fault> meet(FileCall call) {
    ++calls_[index(call)];
    std::optional<Fault>& fault = faults_[index(call)];
    if (!fault || fault->skip-- > 0) return std::nullopt;
    const Fault met = *fault;
    fault.reset();
    if (!met.shortens) inner_.setLastError(met.osError);
    return met;
  }
  /// Whether another program holds `name` now.
  bool isHeld(const char* name) {
    if (!heldName_.empty()) return heldName_ == name;
    ++calls_[index(FileCall::lock)];
    if (!hold_ || hold_->skip-- > 0) return false;
    if (hold_->forGood) heldName_ = name;
    hold_.reset();
    return true;
  }
  static constexpr std::size_t CALL_KINDS = static_cast<std::size_t>(FileCall::count);

  platform::FileSystem& inner_;
  std::array<std::optional<Fault>, CALL_KINDS> faults_{};
  std::array<int, CALL_KINDS> calls_{};
  std::optional<Hold> hold_;
  std::optional<std::uint32_t> shortWrite_;
  std::optional<std::uint32_t> fileType_;
  std::vector<std::string> writes_;
  std::vector<std::uint32_t> errorModes_;
  std::string lastName_;
  std::string heldName_;
};

/// The decorator for tests with nothing to keep out.
using FaultFileSystem = BasicFaultFileSystem<NoCallGuard>;

}  // namespace kestrune::testing
