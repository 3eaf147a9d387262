#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace kestrune::testing {

namespace {

// The allocator is the whole program's, so its state is too. Only this test
// program links it, and it runs on one thread.
struct AllocationCounter {
  bool armed = false;
  bool failed = false;
  std::uint64_t count = 0;
  std::uint64_t failAt = 0;
};

AllocationCounter& counter() {
  static AllocationCounter state;
  return state;
}

/// Counts one allocation; true when it is the one to fail.
bool mustFail() {
  AllocationCounter& state = counter();
  if (!state.armed) return false;
  ++state.count;
  if (state.count != state.failAt) return false;
  state.failed = true;
  return true;
}

void* allocate(std::size_t size) {
  if (mustFail()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void armAllocations(std::uint64_t failAt) {
  counter() = AllocationCounter{true, false, 0, failAt};
}

std::uint64_t disarmAllocations() {
  counter().armed = false;
  return counter().count;
}

bool allocationFailed() {
  return counter().failed;
}

PausedAllocations::PausedAllocations() : wasArmed_(counter().armed) {
  counter().armed = false;
}

PausedAllocations::~PausedAllocations() {
  counter().armed = wasArmed_;
}

}  // namespace kestrune::testing

// The replaceable forms of new and delete; the aligned ones keep the
// library's own pair.
void* operator new(std::size_t size) {
  void* block = kestrune::testing::allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return kestrune::testing::allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return kestrune::testing::allocate(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
