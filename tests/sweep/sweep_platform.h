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
#include "support/fault_file_system.h"
#include "support/memory_console.h"
#include "support/memory_file_system.h"

namespace kestrune::testing {

/// How the chosen file call goes wrong.
enum class FileFault {
  error,        ///< fails with the chosen OS error code
  shortCount,   ///< a read or write that moves only half the bytes, no error
  heldMoment,   ///< the open finds the file held by another program, once
  heldForGood,  ///< the open finds the file held by another program from now on
};

/// The file decorator, its own allocations kept out of the count.
using SweepFileSystem = BasicFaultFileSystem<PausedAllocations>;

/// Makes the `nth` call (1 the first) of `call` go wrong as `fault`.
inline void injectFileFault(SweepFileSystem& files, FileCall call, int nth, FileFault fault,
                            std::uint32_t osError) {
  switch (fault) {
    case FileFault::error:
      files.failCall(call, osError, nth - 1);
      return;
    case FileFault::shortCount:
      files.shortenCall(call, nth - 1);
      return;
    case FileFault::heldMoment:
    case FileFault::heldForGood:
      files.holdFile(nth - 1, fault == FileFault::heldForGood);
      return;
  }
}

enum class ConsoleCall { look, take, draw, query, count };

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
  /// a drawing call that draws nothing, a query of the screen (its size and
  /// cursor, the cursor's shape) that reports nothing.
  void inject(ConsoleCall call, int nth) {
    call_ = call;
    nth_ = nth;
  }
  int calls(ConsoleCall call) const { return calls_[static_cast<std::size_t>(call)]; }
  const std::vector<DrawCall>& draws() const { return draws_; }
  /// For each drawing call, how many screen queries came before it.
  const std::vector<int>& queriesBeforeDraws() const { return queriesBeforeDraws_; }

  /// Makes the terminal change its size to `size` at the first look at the
  /// input queue. The new buffer is the run's own allocation, so a sweep
  /// over allocations fails it too.
  void resizeAtFirstLook(platform::Coord size) { resizeTo_ = size; }

  bool getScreenBufferInfo(platform::ScreenBufferInfo& info) override {
    const PausedAllocations paused;
    if (hits(ConsoleCall::query)) return false;
    return inner_.getScreenBufferInfo(info);
  }
  bool getCursorInfo(platform::CursorInfo& info) override {
    const PausedAllocations paused;
    if (hits(ConsoleCall::query)) return false;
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
    if (resizeTo_.x > 0) {
      inner_.resize(resizeTo_.x, resizeTo_.y);
      resizeTo_ = {};
    }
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

 private:
  bool hits(ConsoleCall call) {
    const int count = ++calls_[static_cast<std::size_t>(call)];
    return call == call_ && count == nth_;
  }
  /// Counts and notes a drawing call; false when it is the one to fail.
  bool draw(DrawCall kind) {
    const PausedAllocations paused;
    draws_.push_back(kind);
    queriesBeforeDraws_.push_back(calls(ConsoleCall::query));
    return !hits(ConsoleCall::draw);
  }

  platform::MemoryConsole& inner_;
  platform::Coord resizeTo_{};
  ConsoleCall call_ = ConsoleCall::count;
  int nth_ = 0;
  std::array<int, static_cast<std::size_t>(ConsoleCall::count)> calls_{};
  std::vector<DrawCall> draws_;
  std::vector<int> queriesBeforeDraws_;
};

}  // namespace kestrune::testing
