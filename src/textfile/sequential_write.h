// Writing lines to a channel opened for appending. Nothing is buffered: each
// text and each line end is handed to the OS in one write as it is made, so
// closing has nothing to flush and an abrupt end loses nothing written.
#pragma once

#include <cstdint>
#include <string_view>

#include "textfile/channel_table.h"
#include "textfile/channels_context.h"

namespace kestrune {

/// Writes the bytes of `text`, unchanged, to channel `number`. An empty
/// text makes no OS call. Records BAD_CHANNEL when not open, BAD_FILE_MODE
/// when not open for writing, DISK_FULL for a short write, or the mapped OS
/// failure.
void writeText(ChannelsContext& channels, std::int16_t number, std::string_view text);

/// Writes the line end `end` (CR LF unless told otherwise) to channel
/// `number`, failing as writeText does.
void writeLineEnd(ChannelsContext& channels, std::int16_t number, LineEnd end = LineEnd::crLf);

/// writeText, then writeLineEnd: the line end is written even when the text
/// failed, and each half records its own failure.
void writeLine(ChannelsContext& channels, std::int16_t number, std::string_view text,
               LineEnd end = LineEnd::crLf);

}  // namespace kestrune
