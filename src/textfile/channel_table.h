// The set of open file channels: each open file is bound to a small signed
// channel number, with its read buffer and its place in the file.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "frame/basic_types.h"
#include "platform/file_system.h"

namespace kestrune {

/// A plain exclusive lock whose waiting side spins until it is free.
class SpinLock {
 public:
  void lock() noexcept {
    while (flag_.test_and_set(std::memory_order_acquire)) {
    }
  }
  void unlock() noexcept { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_;
};

/// The device a channel's file lives on.
inline constexpr std::uint16_t DEVICE_DISK = 1;
inline constexpr std::uint16_t DEVICE_OTHER = 2;

/// Mode kinds: the high byte of a mode word.
inline constexpr std::uint8_t KIND_INPUT = 0x01;
inline constexpr std::uint8_t KIND_OUTPUT = 0x02;
inline constexpr std::uint8_t KIND_APPEND = 0x08;

/// A line end as it is written: CR LF, or the lone LF that editors on
/// Linux end lines with.
enum class LineEnd : std::uint8_t { crLf, lf };

/// One open file.
struct FileChannel {
  std::int16_t number = 0;
  platform::FileHandle handle = 0;
  std::uint16_t deviceKind = 0;  ///< DEVICE_DISK or DEVICE_OTHER
  std::uint8_t kind = 0;         ///< the mode kind
  std::uint8_t access = 0;       ///< the access byte of the mode word
  Text fileName;                 ///< the name bytes as the OS was given them
  /// Input: file offset of buffer[0]. Append: where the next write lands.
  std::uint64_t position = 0;
  std::uint32_t recordLength = 0;  ///< capacity of `buffer`
  /// Input: index of the next unread byte. Append: bytes since the line end.
  std::uint32_t cursor = 0;
  std::uint32_t fill = 0;  ///< input: valid bytes in `buffer`
  std::vector<std::uint8_t> buffer;
  /// Append: the line end of the file's last line as the open found it;
  /// nothing when the file's tail holds none.
  std::optional<LineEnd> lastLineEnd;
};

/// The open channels of a run, at most one per number, and the three locks
/// of the file layer. Whoever takes more than one takes them in the order
/// openLock, tableLock, osCallLock.
struct ChannelTable {
  std::map<std::int16_t, FileChannel> open;
  SpinLock openLock;    ///< held for the whole of an open
  SpinLock tableLock;   ///< held while `open` is searched or changed
  SpinLock osCallLock;  ///< held around one OS file call
};

}  // namespace kestrune
