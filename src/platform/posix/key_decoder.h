// POSIX only: turns the bytes a terminal sends for its keys into the key
// events a Win32 console queues. Pure: bytes and elapsed time go in, events
// come out; it does no I/O and reads no clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/console.h"

namespace kestrune::platform {

/// How the terminal sends characters outside ASCII.
enum class InputEncoding {
  utf8,      ///< UTF-8 sequences, turned into code page 437 bytes
  eightBit,  ///< one byte per character, passed on as it is
};

/// A key as the console reports it: its character, PC scan code and
/// control-key state.
struct KeyStroke {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
  std::uint32_t controlKeyState = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

class KeyDecoder {
 public:
  /// An ESC with nothing behind it for this long is the Esc key.
  static constexpr std::chrono::milliseconds ESC_TIMEOUT{50};
  /// Longest escape sequence kept; a longer one is garbage, dropped whole.
  static constexpr std::size_t MAX_SEQUENCE = 32;

  explicit KeyDecoder(InputEncoding encoding) : encoding_(encoding) {}

  /// Decodes `bytes`, which arrived just now, and appends a key-down and a
  /// key-up event to `events` for every key they complete. Bytes of a key not
  /// yet complete are held for the next call.
  void feed(std::span<const std::uint8_t> bytes, std::vector<InputRecord>& events);
  /// Tells the decoder that `elapsed` more time passed without a byte. Once
  /// ESC_TIMEOUT has passed since the last byte, a lone ESC becomes the Esc
  /// key, ESC with one byte behind it that byte with Alt, and anything else
  /// held is dropped.
  void elapse(std::chrono::steady_clock::duration elapsed, std::vector<InputRecord>& events);
  /// True while bytes of an unfinished key are held, so time matters.
  bool waiting() const { return !pending_.empty(); }

 private:
  void takeByte(std::uint8_t byte, std::vector<InputRecord>& events);
  void takeFreshByte(std::uint8_t byte, std::vector<InputRecord>& events);
  void takeAfterEscape(std::uint8_t byte, std::vector<InputRecord>& events);
  void takeSequenceByte(std::uint8_t byte, std::vector<InputRecord>& events);
  void takeUtf8Byte(std::uint8_t byte, std::vector<InputRecord>& events);
  void finishSequence(std::vector<InputRecord>& events);
  void finishUtf8(std::vector<InputRecord>& events);
  void flushOnTimeout(std::vector<InputRecord>& events);

  InputEncoding encoding_;
  // Bytes of the key being read: an escape sequence from its ESC, or a UTF-8
  // sequence (after an ESC when Alt was held).
  std::string pending_;
  bool altHeld_ = false;
  std::chrono::steady_clock::duration quiet_{};
};

/// The key-down and key-up events of `key`, appended to `events`.
void pushKeyPress(const KeyStroke& key, std::vector<InputRecord>& events);

}  // namespace kestrune::platform
