// Reading an input channel from front to back: whole lines, numeric fields
// and the end-of-file test. A CR ends a line and takes one LF behind it
// along; a lone LF is an ordinary byte, unless the reader is told that LF
// ends lines too; a Ctrl-Z byte ends the data for good.
#pragma once

#include <cstdint>

#include "frame/basic_types.h"
#include "numtext/extended.h"
#include "textfile/channel_table.h"
#include "textfile/channels_context.h"

namespace kestrune {

/// What ends a line, for readLine and readNumber.
enum class LineEnds {
  /// CR, taking one LF behind it along; a lone LF is an ordinary byte.
  cr,
  /// As `cr`, and a lone LF too: a file from an editor that ends lines
  /// with LF alone.
  crOrLf,
  /// Not known yet: the first CR or LF the reader meets settles it, to
  /// `crOrLf` when that is an LF with no CR before it, else to `cr`. Until
  /// then the reading is that of `cr`, which it is for good when a Ctrl-Z
  /// or the end of the data comes first.
  firstLineEndDecides,
};

/// What ensureData found: how many unread bytes the buffer holds (0 at the
/// end of the data), or the RunError of the OS call that failed.
struct DataState {
  std::uint32_t unread = 0;
  RunError failure = 0;
};

/// Makes the next unread byte of `channel` available, refilling the buffer
/// from the file when it is used up; consumes nothing. A failed refill
/// leaves no byte buffered, so the next access reads the same offset again.
DataState ensureData(ChannelsContext& channels, FileChannel& channel);

/// Consumes what follows a field or a line, starting at the unread byte that
/// ended it: a leading double quote, then LF, blank and TAB bytes up to and
/// including a CR (with one LF right behind it) or a comma; where `ends`
/// has an LF end lines, that LF is consumed and the skipping stops, as after
/// a CR. Returns the RunError of a failed read, else 0.
RunError skipFieldEnd(ChannelsContext& channels, FileChannel& channel, LineEnds& ends);

/// The next line of input channel `number`, without its line end. Records
/// and returns an empty text on failure: BAD_CHANNEL when not open,
/// BAD_FILE_MODE for no input channel, INPUT_PAST_END when nothing is left,
/// the mapped OS failure (the part of the line read so far is dropped), or
/// OUT_OF_MEMORY for a line too long for the memory left
/// (the whole line is skipped, so the next read gives the next line).
Text readLine(ChannelsContext& channels, std::int16_t number);
/// readLine with the line ends `ends`, which it settles when undecided.
Text readLine(ChannelsContext& channels, std::int16_t number, LineEnds& ends);

/// The next numeric field of input channel `number` (ended by a comma, a
/// blank or a CR; TAB and LF dropped; at most 255 characters) as a number.
/// Records and returns 0 on failure: BAD_CHANNEL, BAD_FILE_MODE,
/// INPUT_PAST_END or the mapped OS failure.
Extended readNumber(ChannelsContext& channels, std::int16_t number);
/// readNumber with the line ends `ends`, which it settles when undecided:
/// where an LF ends lines it ends the field as a CR does.
Extended readNumber(ChannelsContext& channels, std::int16_t number, LineEnds& ends);

/// True when input channel `number` has no byte left before the end or a
/// Ctrl-Z; false for a channel open for writing. True, with FILE_NOT_FOUND recorded, for
/// a number that is not open, and true with the mapped code when the OS
/// fails. Consumes nothing.
bool atEndOfFile(ChannelsContext& channels, std::int16_t number);

}  // namespace kestrune
