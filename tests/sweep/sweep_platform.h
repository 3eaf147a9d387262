// A file system and a console that stand between a run and the in-memory
// ones, count every call by kind, and make the N-th call of one kind fail
// in one chosen way. Allocations made behind them are the stand-in OS's,
// so they are kept out of the failing allocator's count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "failing_allocator.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory_console.h"
#include "platform/memory_file_system.h"

namespace kestrune::testing {

enum class FileCall { open, fileType, seek, read, write, close, lock, count };

/// How the chosen file call goes wrong.
enum class FileFault {
  none,
  error,        ///< fails with the chosen OS error code
  shortCount,   ///< a read or write that moves only half the bytes, no error
  heldMoment,   ///< the open finds the file held by another program, once
  heldForGood,  ///< the open finds the file held by another program from now on
};

class SweepFileSystem final : public platform::FileSystem {
 public:
  explicit SweepFileSystem(platform::MemoryFileSystem& inner) : inner_(inner) {}

  /// Makes the `nth` call (1 the first) of `call` go wrong as `fault`.
  void inject(FileCall call, int nth, FileFault fault, std::uint32_t osError = 0) {
    call_ = call;
    nth_ = nth;
    fault_ = fault;
    osError_ = osError;
  }
  int calls(FileCall call) const { return calls_[static_cast<std::size_t>(call)]; }
  /// The bytes each write that reached the file system handed on, in order.
  const std::vector<std::string>& writes() const { return writes_; }

  platform::FileHandle createFile(const char* name, std::uint32_t desiredAccess,
                                  std::uint32_t shareMode, bool inheritHandle,
                                  std::uint32_t creationDisposition,
                                  std::uint32_t flagsAndAttributes) override {
    const PausedAllocations paused;
    if (isHeld(name)) return refuseOpen(platform::os_error::SHARING_VIOLATION);
    if (hits(FileCall::open) && fault_ == FileFault::error) return refuseOpen(osError_);
    return inner_.createFile(name, desiredAccess, shareMode, inheritHandle, creationDisposition,
                             flagsAndAttributes);
  }
  std::uint32_t getFileType(platform::FileHandle file) override {
    const PausedAllocations paused;
    if (hits(FileCall::fileType)) return refuse(osError_);
    return inner_.getFileType(file);
  }
  std::uint64_t setFilePointer(platform::FileHandle file, std::int64_t distance,
                               std::uint32_t moveMethod) override {
    const PausedAllocations paused;
    if (hits(FileCall::seek)) {
      refuse(osError_);
      return ~std::uint64_t{0};
    }
    return inner_.setFilePointer(file, distance, moveMethod);
  }
  std::uint32_t readFile(platform::FileHandle file, void* buffer, std::uint32_t size) override {
    const PausedAllocations paused;
    if (hits(FileCall::read)) {
      if (fault_ == FileFault::error) return refuse(osError_);
      size = (size + 1) / 2;
    }
    return inner_.readFile(file, buffer, size);
  }
  std::uint32_t writeFile(platform::FileHandle file, const void* bytes,
                          std::uint32_t size) override {
    const PausedAllocations paused;
    if (hits(FileCall::write)) {
      if (fault_ == FileFault::error) return refuse(osError_);
      size /= 2;
    }
    const std::uint32_t written = inner_.writeFile(file, bytes, size);
    writes_.emplace_back(static_cast<const char*>(bytes), written);
    return written;
  }
  bool closeHandle(platform::FileHandle file) override {
    const PausedAllocations paused;
    // A failing close still lets go of the file, as the OS does.
    const bool closed = inner_.closeHandle(file);
    if (hits(FileCall::close)) return refuse(osError_) != 0;
    return closed;
  }
  bool isSameFile(platform::FileHandle file, const char* name) override {
    const PausedAllocations paused;
    return inner_.isSameFile(file, name);
  }
  std::uint32_t setErrorMode(std::uint32_t mode) override { return inner_.setErrorMode(mode); }
  void setLastError(std::uint32_t code) override { inner_.setLastError(code); }
  std::uint32_t getLastError() override { return inner_.getLastError(); }

 private:
  /// Counts the call; true when it is the chosen one.
  bool hits(FileCall call) {
    const int count = ++calls_[static_cast<std::size_t>(call)];
    return fault_ != FileFault::none && call == call_ && count == nth_;
  }
  /// Whether another program holds `name` now: the lock's own faults.
  bool isHeld(const char* name) {
    if (!heldName_.empty()) return heldName_ == name;
    if (!hits(FileCall::lock)) return false;
    if (fault_ == FileFault::heldForGood) heldName_ = name;
    return fault_ == FileFault::heldMoment || fault_ == FileFault::heldForGood;
  }
  std::uint32_t refuse(std::uint32_t osError) {
    inner_.setLastError(osError);
    return 0;
  }
  platform::FileHandle refuseOpen(std::uint32_t osError) {
    inner_.setLastError(osError);
    return platform::INVALID_FILE_HANDLE;
  }

  platform::MemoryFileSystem& inner_;
  FileCall call_ = FileCall::count;
  int nth_ = 0;
  FileFault fault_ = FileFault::none;
  std::uint32_t osError_ = 0;
  std::array<int, static_cast<std::size_t>(FileCall::count)> calls_{};
  std::vector<std::string> writes_;
  std::string heldName_;
};

enum class ConsoleCall { look, take, draw, count };

/// What each drawing call of a run was, so a sweep can tell which calls
/// leave the final blank screen.
enum class DrawCall {
  cursorShape,
  cursorPosition,
  attribute,
  row,
  scroll,
  fillCharacters,
  fillAttributes
};

class SweepConsole final : public platform::Console {
 public:
  explicit SweepConsole(platform::MemoryConsole& inner) : inner_(inner) {}

  /// Makes the `nth` call (1 the first) of `call` fail: a look at the input
  /// queue that cannot read it, a taking of an event that leaves it queued,
  /// a drawing call that draws nothing.
  void inject(ConsoleCall call, int nth) {
    call_ = call;
    nth_ = nth;
  }
  int calls(ConsoleCall call) const { return calls_[static_cast<std::size_t>(call)]; }
  const std::vector<DrawCall>& draws() const { return draws_; }

  bool getScreenBufferInfo(platform::ScreenBufferInfo& info) override {
    const PausedAllocations paused;
    return inner_.getScreenBufferInfo(info);
  }
  bool getCursorInfo(platform::CursorInfo& info) override {
    const PausedAllocations paused;
    return inner_.getCursorInfo(info);
  }
  void setCursorInfo(const platform::CursorInfo& info) override {
    if (draw(DrawCall::cursorShape)) inner_.setCursorInfo(info);
  }
  void setCursorPosition(platform::Coord position) override {
    if (draw(DrawCall::cursorPosition)) inner_.setCursorPosition(position);
  }
  void setTextAttribute(std::uint16_t attributes) override {
    if (draw(DrawCall::attribute)) inner_.setTextAttribute(attributes);
  }
  void writeOutputRow(std::span<const platform::CharCell> cells, platform::Coord origin) override {
    if (draw(DrawCall::row)) inner_.writeOutputRow(cells, origin);
  }
  void scrollUpOneRow(platform::CharCell fill) override {
    if (draw(DrawCall::scroll)) inner_.scrollUpOneRow(fill);
  }
  void fillOutputCharacter(std::uint8_t character, std::uint32_t count,
                           platform::Coord start) override {
    if (draw(DrawCall::fillCharacters)) inner_.fillOutputCharacter(character, count, start);
  }
  void fillOutputAttribute(std::uint16_t attributes, std::uint32_t count,
                           platform::Coord start) override {
    if (draw(DrawCall::fillAttributes)) inner_.fillOutputAttribute(attributes, count, start);
  }
  bool peekInput(platform::InputRecord& record) override {
    const PausedAllocations paused;
    if (hits(ConsoleCall::look)) return false;
    return inner_.peekInput(record);
  }
  void readInput() override {
    const PausedAllocations paused;
    if (!hits(ConsoleCall::take)) inner_.readInput();
  }
  void waitForInput() override {
    const PausedAllocations paused;
    inner_.waitForInput();
  }
  void sleep(std::chrono::milliseconds duration) override {
    const PausedAllocations paused;
    inner_.sleep(duration);
  }

 private:
  bool hits(ConsoleCall call) {
    const int count = ++calls_[static_cast<std::size_t>(call)];
    return call == call_ && count == nth_;
  }
  /// Counts and notes a drawing call; false when it is the one to fail.
  bool draw(DrawCall kind) {
    const PausedAllocations paused;
    draws_.push_back(kind);
    return !hits(ConsoleCall::draw);
  }

  platform::MemoryConsole& inner_;
  ConsoleCall call_ = ConsoleCall::count;
  int nth_ = 0;
  std::array<int, static_cast<std::size_t>(ConsoleCall::count)> calls_{};
  std::vector<DrawCall> draws_;
};

}  // namespace kestrune::testing
