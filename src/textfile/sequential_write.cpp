/*
 * Writes text and line ends straight to an open channel, with no buffering of its own. Each public
 * function finds the channel, checks that it was opened for appending or output, and hands its
 * bytes to writeBytes. writeBytes makes one OS write through callOs and records any failure. A
 * write that lands advances the channel's position by its size; writeText also adds to cursor and
 * writeLineEnd sets cursor back to 0, so cursor counts the bytes written since the last line end.
 */
#include "textfile/sequential_write.h"

#include <cassert>
#include <limits>

#include "frame/run_error.h"
#include "textfile/file_channels.h"

namespace kestrune {

namespace {

std::string_view bytesOf(LineEnd end) {
  // LineEnd::lf gives a single LF; any other value gives CR LF.
  return end == LineEnd::lf ? "\n" : "\r\n";
}

bool isWritable(std::uint8_t kind) {
  return kind == KIND_APPEND || kind == KIND_OUTPUT;
}

/// The open writable channel `number`, or nullptr with its failure recorded.
FileChannel* findWritableChannel(ChannelsContext& channels, std::int16_t number) {
  FileChannel* channel = findOpenChannel(channels, number);
  if (channel == nullptr) return nullptr;
  if (!isWritable(channel->kind)) {
    raiseError(channels.failures, run_error::BAD_FILE_MODE);
    return nullptr;
  }
  return channel;
}

/// Hands `bytes` to the OS in one write. Returns true when all of them
/// landed; otherwise records why not. Nothing is retried, so no byte is
/// ever written twice.
bool writeBytes(ChannelsContext& channels, FileChannel& channel, std::string_view bytes) {
  assert(bytes.size() <= std::numeric_limits<std::uint32_t>::max() && "a text fits in 32 bits");
  const auto size = static_cast<std::uint32_t>(bytes.size());
  const auto written = callOs(channels, [&](platform::FileSystem& files) {
    return files.writeFile(channel.handle, bytes.data(), size);
  });
  if (written.failed) {
    raiseError(channels.failures, written.code);
    return false;
  }
  // A call that succeeds but takes fewer bytes than asked still fails: with 10 bytes asked and 6
  // taken, DISK_FULL is recorded for a disk file and DEVICE_FULL for any other device, and
  // position is not advanced.
  if (written.value < size) {
    raiseError(channels.failures,
               channel.deviceKind == DEVICE_DISK ? run_error::DISK_FULL : run_error::DEVICE_FULL);
    return false;
  }
  channel.position += size;
  return true;
}

}  // namespace

void writeText(ChannelsContext& channels, std::int16_t number, std::string_view text) {
  FileChannel* channel = findOpenChannel(channels, number);
  // An empty text returns before the mode check, so an empty write to an input channel records
  // nothing.
  if (channel == nullptr || text.empty()) return;
  if (!isWritable(channel->kind)) {
    raiseError(channels.failures, run_error::BAD_FILE_MODE);
    return;
  }
  if (writeBytes(channels, *channel, text)) {
    // cursor grows only when every byte was written.
    channel->cursor += static_cast<std::uint32_t>(text.size());
  }
}

void writeLineEnd(ChannelsContext& channels, std::int16_t number, LineEnd end) {
  FileChannel* channel = findWritableChannel(channels, number);
  if (channel == nullptr) return;
  // After a line end, the count of bytes on the current line starts again at 0.
  if (writeBytes(channels, *channel, bytesOf(end))) channel->cursor = 0;
}

void writeLine(ChannelsContext& channels, std::int16_t number, std::string_view text, LineEnd end) {
  writeText(channels, number, text);
  writeLineEnd(channels, number, end);
}

}  // namespace kestrune
