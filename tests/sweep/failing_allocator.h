// An operator new for one test program that can fail a chosen allocation,
// so every allocation a run makes can be made to fail in turn. It counts
// only while armed, and not while a PausedAllocations lives, so the test's
// own allocations and those of the stand-in OS are left alone.
#pragma once

#include <cstdint>

namespace kestrune::testing {

/// Starts counting allocations from 0. The `failAt`-th one (1 the first)
/// throws std::bad_alloc; 0 fails none and only counts.
void armAllocations(std::uint64_t failAt);
/// Stops counting; returns how many allocations were counted since arming.
std::uint64_t disarmAllocations();
/// Whether the chosen allocation was reached and failed since arming.
bool allocationFailed();

/// Keeps allocations out of the count and from failing while it lives.
class PausedAllocations {
 public:
  PausedAllocations();
  ~PausedAllocations();
  PausedAllocations(const PausedAllocations&) = delete;
  PausedAllocations& operator=(const PausedAllocations&) = delete;

 private:
  bool wasArmed_;
};

}  // namespace kestrune::testing
