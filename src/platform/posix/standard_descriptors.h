// POSIX only: keeping the standard descriptors 0, 1 and 2 what the user made
// them. A program started with one of them closed would otherwise hand that
// number to the next file it opens, and whatever then writes to standard
// output or reads standard input would reach that file instead.
#pragma once

namespace kestrune::platform {

/// Opens the null device on each of the descriptors 0, 1 and 2 that is
/// closed, so no later open can take its place. Descriptors that are open
/// are left alone; where the null device cannot be opened, the closed ones
/// stay closed and `aboveStandardDescriptors` keeps opens off them.
void occupyClosedStandardDescriptors();

/// `fd` itself when it is above 2 (or negative); otherwise a duplicate of
/// it above 2, with close-on-exec as `fd` had it, and `fd` closed. -1 with
/// errno set when no duplicate can be made (then `fd` is closed too).
int aboveStandardDescriptors(int fd);

}  // namespace kestrune::platform
