// POSIX only: writing every byte of a block to a descriptor.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrune::platform {

/// How a write of a whole block ended.
struct WriteResult {
  std::size_t written = 0;  ///< bytes that landed, from the start of the block
  int error = 0;            ///< the errno that stopped it; 0 when it did not fail
};

/// Writes all of `bytes` to `fd`: again after a signal interrupted a write,
/// and after waiting for room when a non-blocking `fd` is full. Stops at
/// any other failure, or when a write takes no byte. Safe in a signal
/// handler: it calls write and poll only, and leaves errno as it found it.
WriteResult writeAll(int fd, std::string_view bytes);

/// Writes as much of `bytes` to `fd` as it takes at once, and never waits:
/// a terminal whose output is suspended, or a full pipe, ends it with error
/// EAGAIN and the rest unwritten. For the restore a signal handler sends on
/// its way out, when waiting could hold the process forever. Writes one byte
/// per call after a look for room, since a blocking terminal with room for
/// fewer bytes than asked would wait for the rest. Safe in a signal handler.
WriteResult writeWithoutWaiting(int fd, std::string_view bytes);

}  // namespace kestrune::platform
