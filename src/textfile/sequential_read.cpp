#include "textfile/sequential_read.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <string_view>

#include "frame/run_error.h"
#include "numtext/number_parse.h"
#include "textfile/file_channels.h"

namespace kestrune {

namespace {

inline constexpr std::uint8_t TAB = 0x09;
inline constexpr std::uint8_t LF = 0x0A;
inline constexpr std::uint8_t CR = 0x0D;
inline constexpr std::uint8_t CTRL_Z = 0x1A;
inline constexpr std::uint8_t BLANK = 0x20;
inline constexpr std::uint8_t QUOTE = 0x22;
inline constexpr std::uint8_t COMMA = 0x2C;

inline constexpr std::size_t MAX_FIELD_LENGTH = 255;

std::uint8_t nextByte(const FileChannel& channel) {
  return channel.buffer[channel.cursor];
}

/// Starts the buffer afresh at the offset of the next unread byte, empty, so
/// a refill that fails leaves nothing unread and is tried again from there.
void emptyBuffer(FileChannel& channel) {
  channel.position += channel.cursor;
  channel.cursor = 0;
  channel.fill = 0;
}

DataState refillFromDisk(ChannelsContext& channels, FileChannel& channel) {
  emptyBuffer(channel);
  const auto seek = callOs(channels, [&](platform::FileSystem& files) {
    return files.setFilePointer(channel.handle, static_cast<std::int64_t>(channel.position),
                                platform::SEEK_FROM_BEGIN);
  });
  if (seek.failed) return {0, seek.code};
  channel.position = seek.value;
  const auto read = callOs(channels, [&](platform::FileSystem& files) {
    return files.readFile(channel.handle, channel.buffer.data(), channel.recordLength);
  });
  if (read.failed) return {0, read.code};
  channel.fill = std::min(read.value, channel.recordLength);
  return {channel.fill, 0};
}

/// A device or a pipe is read one byte at a time, so nothing is taken from
/// it before it is asked for.
DataState readOneByte(ChannelsContext& channels, FileChannel& channel) {
  emptyBuffer(channel);
  const auto read = callOs(channels, [&](platform::FileSystem& files) {
    return files.readFile(channel.handle, channel.buffer.data(), 1);
  });
  if (read.failed && read.osError == platform::os_error::HANDLE_EOF) return {};
  if (read.failed) return {0, read.code};
  channel.fill = std::min<std::uint32_t>(read.value, 1);
  return {channel.fill, 0};
}

/// Consumes one LF if it is the next byte.
RunError skipLineFeed(ChannelsContext& channels, FileChannel& channel) {
  const DataState state = ensureData(channels, channel);
  if (state.failure != 0) return state.failure;
  if (state.unread > 0 && nextByte(channel) == LF) ++channel.cursor;
  return 0;
}

/// Whether `byte` ends a line. The first CR or LF met settles undecided
/// line ends: a CR keeps LF an ordinary byte, an LF makes it a line end.
bool isLineEnd(std::uint8_t byte, LineEnds& ends) {
  if (byte == CR) {
    if (ends == LineEnds::firstLineEndDecides) ends = LineEnds::cr;
    return true;
  }
  if (byte != LF) return false;
  if (ends == LineEnds::firstLineEndDecides) ends = LineEnds::crOrLf;
  return ends == LineEnds::crOrLf;
}

/// What stops the bytes of a line: a line end or Ctrl-Z.
auto stopsLine(LineEnds& ends) {
  return [&ends](std::uint8_t byte) { return byte == CTRL_Z || isLineEnd(byte, ends); };
}

bool endsField(std::uint8_t byte, LineEnds& ends) {
  return byte == COMMA || byte == BLANK || isLineEnd(byte, ends);
}

/// Consumes the blanks in front of a field. Returns run_error::INPUT_PAST_END when the
/// data ends there.
RunError skipLeadingBlanks(ChannelsContext& channels, FileChannel& channel) {
  for (;;) {
    const DataState state = ensureData(channels, channel);
    if (state.failure != 0) return state.failure;
    if (state.unread == 0 || nextByte(channel) == CTRL_Z) return run_error::INPUT_PAST_END;
    if (nextByte(channel) != BLANK) return 0;
    ++channel.cursor;
  }
}

/// The characters of one numeric field. The field is short, so it lives in
/// a fixed area and reading a number never allocates.
class NumberField {
 public:
  bool full() const { return length_ == MAX_FIELD_LENGTH; }
  void append(std::uint8_t byte) { bytes_[length_++] = static_cast<char>(byte); }
  std::string_view view() const { return {bytes_.data(), length_}; }

 private:
  std::array<char, MAX_FIELD_LENGTH> bytes_{};
  std::size_t length_ = 0;
};

/// Collects one numeric field into `field` and consumes what ends it.
RunError collectField(ChannelsContext& channels, FileChannel& channel, NumberField& field,
                      LineEnds& ends) {
  for (;;) {
    const DataState state = ensureData(channels, channel);
    if (state.failure != 0) return state.failure;
    if (state.unread == 0) return 0;
    const std::uint8_t byte = nextByte(channel);
    if (byte == CTRL_Z) return 0;
    if (field.full() || endsField(byte, ends)) return skipFieldEnd(channels, channel, ends);
    ++channel.cursor;
    // TAB and LF may sit inside a field without ending it or joining it.
    if (byte != TAB && byte != LF) field.append(byte);
  }
}

/// Appends the unread bytes up to the next CR or Ctrl-Z to `line`. Returns
/// the byte that stopped it, or 0 when the buffer ran out first.
std::uint8_t takeLineBytes(FileChannel& channel, std::uint32_t unread, Text& line, LineEnds& ends) {
  const auto begin = channel.buffer.begin() + static_cast<std::ptrdiff_t>(channel.cursor);
  const auto end = begin + static_cast<std::ptrdiff_t>(unread);
  const auto stop = std::find_if(begin, end, stopsLine(ends));
  line.append(begin, stop);
  channel.cursor += static_cast<std::uint32_t>(stop - begin);
  return stop == end ? 0 : *stop;
}

/// Reads the rest of a line into `line`, its line end consumed.
RunError collectLine(ChannelsContext& channels, FileChannel& channel, Text& line, LineEnds& ends) {
  for (;;) {
    const DataState state = ensureData(channels, channel);
    if (state.failure != 0) return state.failure;
    if (state.unread == 0) break;
    const std::uint8_t stop = takeLineBytes(channel, state.unread, line, ends);
    if (isLineEnd(stop, ends)) return skipFieldEnd(channels, channel, ends);
    if (stop == CTRL_Z) break;
  }
  return line.empty() ? run_error::INPUT_PAST_END : 0;
}

/// Consumes the rest of a line that cannot be held, its line end included,
/// so the next read starts on the next line instead of in the middle of
/// this one.
void skipRestOfLine(ChannelsContext& channels, FileChannel& channel, LineEnds& ends) {
  for (;;) {
    const DataState state = ensureData(channels, channel);
    if (state.failure != 0 || state.unread == 0) return;
    const auto begin = channel.buffer.begin() + static_cast<std::ptrdiff_t>(channel.cursor);
    const auto end = begin + static_cast<std::ptrdiff_t>(state.unread);
    const auto stop = std::find_if(begin, end, stopsLine(ends));
    channel.cursor += static_cast<std::uint32_t>(stop - begin);
    if (stop == end) continue;
    if (isLineEnd(*stop, ends)) skipFieldEnd(channels, channel, ends);
    return;
  }
}

/// As collectLine; a line too long for the memory left is skipped whole and
/// reported as OUT_OF_MEMORY.
RunError collectWholeLine(ChannelsContext& channels, FileChannel& channel, Text& line,
                          LineEnds& ends) {
  try {
    return collectLine(channels, channel, line, ends);
  } catch (const std::bad_alloc&) {
    Text().swap(line);
    skipRestOfLine(channels, channel, ends);
    return run_error::OUT_OF_MEMORY;
  }
}

/// The open input channel `number`, or nullptr with its failure recorded.
FileChannel* findInputChannel(ChannelsContext& channels, std::int16_t number) {
  FileChannel* channel = findOpenChannel(channels, number);
  if (channel == nullptr) return nullptr;
  if (channel->kind != KIND_INPUT) {
    raiseError(channels.failures, run_error::BAD_FILE_MODE);
    return nullptr;
  }
  return channel;
}

}  // namespace

DataState ensureData(ChannelsContext& channels, FileChannel& channel) {
  if (channel.cursor < channel.fill) return {channel.fill - channel.cursor, 0};
  if (channel.deviceKind == DEVICE_DISK) return refillFromDisk(channels, channel);
  return readOneByte(channels, channel);
}

RunError skipFieldEnd(ChannelsContext& channels, FileChannel& channel, LineEnds& ends) {
  DataState state = ensureData(channels, channel);
  if (state.failure != 0) return state.failure;
  if (state.unread > 0 && nextByte(channel) == QUOTE) ++channel.cursor;
  for (;;) {
    state = ensureData(channels, channel);
    if (state.failure != 0) return state.failure;
    if (state.unread == 0) return 0;
    const std::uint8_t byte = nextByte(channel);
    if (byte == LF && isLineEnd(byte, ends)) {
      ++channel.cursor;
      return 0;
    }
    if (byte == LF || byte == BLANK || byte == TAB) {
      ++channel.cursor;
      continue;
    }
    if (byte == COMMA) {
      ++channel.cursor;
      return 0;
    }
    if (byte != CR) return 0;
    isLineEnd(byte, ends);  // a CR settles undecided line ends
    ++channel.cursor;
    return skipLineFeed(channels, channel);
  }
}

Text readLine(ChannelsContext& channels, std::int16_t number) {
  LineEnds ends = LineEnds::cr;
  return readLine(channels, number, ends);
}

Text readLine(ChannelsContext& channels, std::int16_t number, LineEnds& ends) {
  FileChannel* channel = findInputChannel(channels, number);
  if (channel == nullptr) return {};
  Text line;
  if (const RunError failure = collectWholeLine(channels, *channel, line, ends)) {
    raiseError(channels.failures, failure);
    return {};
  }
  return line;
}

Extended readNumber(ChannelsContext& channels, std::int16_t number) {
  LineEnds ends = LineEnds::cr;
  return readNumber(channels, number, ends);
}

Extended readNumber(ChannelsContext& channels, std::int16_t number, LineEnds& ends) {
  FileChannel* channel = findInputChannel(channels, number);
  if (channel == nullptr) return 0;
  NumberField field;
  RunError failure = skipLeadingBlanks(channels, *channel);
  if (failure == 0) failure = collectField(channels, *channel, field, ends);
  if (failure != 0) {
    raiseError(channels.failures, failure);
    return 0;
  }
  return parseNumber(field.view());
}

bool atEndOfFile(ChannelsContext& channels, std::int16_t number) {
  FileChannel* channel = findChannel(channels, number);
  if (channel == nullptr) {
    raiseError(channels.failures, run_error::FILE_NOT_FOUND);
    return true;
  }
  if (channel->kind != KIND_INPUT) return false;
  const DataState state = ensureData(channels, *channel);
  if (state.failure != 0) {
    raiseError(channels.failures, state.failure);
    return true;
  }
  return state.unread == 0 || nextByte(*channel) == CTRL_Z;
}

}  // namespace kestrune
