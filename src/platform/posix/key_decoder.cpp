// POSIX only: decoding terminal key bytes into console key events.
#include "platform/posix/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "platform/posix/code_page_437.h"
#include "platform/us_keyboard.h"

namespace kestrune::platform {

namespace {

constexpr std::uint8_t ESC = 0x1B;
// The Esc key: character 0x1B with PC scan code 0x01 and no modifiers, sent for a lone ESC on
// timeout and for the first of two ESCs in a row.
constexpr KeyStroke ESC_KEY{ESC, 0x01, 0};
// The control-key state carried by every navigation key in SEQUENCES and by the keypad Enter.
constexpr std::uint32_t ENHANCED = KEY_STATE_ENHANCED;

// ---- Single bytes -------------------------------------------------------

// Ctrl with \ ] 6 - gives 0x1C-0x1F.
constexpr std::string_view CONTROL_SYMBOLS = "\\]6-";

// Only called with the letters a-z and the characters of CONTROL_SYMBOLS.
constexpr std::uint8_t scanCodeOf(char character) {
  return usKeyPressOf(static_cast<std::uint8_t>(character))->scanCode;
}

// The key of a byte below 0x80 when it arrives on its own.
constexpr KeyStroke asciiKeyOf(std::uint8_t byte) {
  // Three bytes whose key is not the one the US layout lookup below would give.
  switch (byte) {
    case 0x7F:  // what most terminals send for Backspace
      return {0x08, US_BACKSPACE_SCAN_CODE, 0};
    case ESC:
      return ESC_KEY;
    case 0x00:  // Ctrl+Space
      return {0x00, US_SPACE_SCAN_CODE, KEY_STATE_LEFT_CTRL};
    default:
      break;
  }
  // A byte the US layout has a key for takes that key's scan code, with Shift when the layout
  // needs it.
  if (const std::optional<UsKeyPress> press = usKeyPressOf(byte))
    return {byte, press->scanCode, press->shift ? KEY_STATE_SHIFT : 0U};
  // A control byte the layout has no key for is Ctrl with a letter: 0x03 gives 'a' + 3 - 1 = 'c',
  // so Ctrl+C with the scan code of c.
  if (byte <= 0x1A)
    return {byte, scanCodeOf(static_cast<char>('a' + byte - 1)), KEY_STATE_LEFT_CTRL};
  // Left are 0x1C-0x1F (0x1B is ESC above): 0x1D - 0x1C = 1 picks ']' from CONTROL_SYMBOLS.
  return {byte, scanCodeOf(CONTROL_SYMBOLS[byte - 0x1CU]), KEY_STATE_LEFT_CTRL};
}

// Built at compile time, so a lone byte costs one table read at run time.
constexpr std::array<KeyStroke, 128> makeAsciiKeys() {
  std::array<KeyStroke, 128> keys{};
  for (std::size_t byte = 0; byte < keys.size(); ++byte)
    keys[byte] = asciiKeyOf(static_cast<std::uint8_t>(byte));
  return keys;
}

constexpr std::array<KeyStroke, 128> ASCII_KEYS = makeAsciiKeys();

KeyStroke asciiKey(std::uint8_t byte) {
  // The mask keeps the index inside the 128-entry table for any byte passed in.
  return ASCII_KEYS[byte & 0x7FU];
}

KeyStroke withState(KeyStroke key, std::uint32_t state) {
  // ORs rather than sets, so a Shift that the table already gives survives when Alt is added.
  key.controlKeyState |= state;
  return key;
}

// ---- Escape sequences ---------------------------------------------------

struct SequenceKey {
  std::string_view sequence;
  KeyStroke key;
};

// A navigation key: no character, marked enhanced.
constexpr KeyStroke enhanced(std::uint8_t scanCode) {
  return {0, scanCode, ENHANCED};
}
// A function key: no character and no flags.
constexpr KeyStroke function(std::uint8_t scanCode) {
  return {0, scanCode, 0};
}

// Sorting lets lookUp binary-search the table and brings equal sequences next to each other for
// the check below.
template <std::size_t N>
constexpr std::array<SequenceKey, N> sortedBySequence(std::array<SequenceKey, N> table) {
  std::sort(table.begin(), table.end(),
            [](const SequenceKey& a, const SequenceKey& b) { return a.sequence < b.sequence; });
  return table;
}

// Every escape sequence a key sends, without modifiers (xterm, VT220,
// rxvt and the Linux console between them).
constexpr auto SEQUENCES = sortedBySequence(std::array{
    SequenceKey{"\x1b[A", enhanced(0x48)},   SequenceKey{"\x1bOA", enhanced(0x48)},
    SequenceKey{"\x1b[B", enhanced(0x50)},   SequenceKey{"\x1bOB", enhanced(0x50)},
    SequenceKey{"\x1b[C", enhanced(0x4D)},   SequenceKey{"\x1bOC", enhanced(0x4D)},
    SequenceKey{"\x1b[D", enhanced(0x4B)},   SequenceKey{"\x1bOD", enhanced(0x4B)},
    SequenceKey{"\x1b[H", enhanced(0x47)},   SequenceKey{"\x1bOH", enhanced(0x47)},
    SequenceKey{"\x1b[1~", enhanced(0x47)},  SequenceKey{"\x1b[7~", enhanced(0x47)},
    SequenceKey{"\x1b[F", enhanced(0x4F)},   SequenceKey{"\x1bOF", enhanced(0x4F)},
    SequenceKey{"\x1b[4~", enhanced(0x4F)},  SequenceKey{"\x1b[8~", enhanced(0x4F)},
    SequenceKey{"\x1b[2~", enhanced(0x52)},  SequenceKey{"\x1b[3~", enhanced(0x53)},
    SequenceKey{"\x1b[5~", enhanced(0x49)},  SequenceKey{"\x1b[6~", enhanced(0x51)},
    SequenceKey{"\x1bOP", function(0x3B)},   SequenceKey{"\x1bOQ", function(0x3C)},
    SequenceKey{"\x1bOR", function(0x3D)},   SequenceKey{"\x1bOS", function(0x3E)},
    SequenceKey{"\x1b[11~", function(0x3B)}, SequenceKey{"\x1b[12~", function(0x3C)},
    SequenceKey{"\x1b[13~", function(0x3D)}, SequenceKey{"\x1b[14~", function(0x3E)},
    SequenceKey{"\x1b[[A", function(0x3B)},  SequenceKey{"\x1b[[B", function(0x3C)},
    SequenceKey{"\x1b[[C", function(0x3D)},  SequenceKey{"\x1b[[D", function(0x3E)},
    SequenceKey{"\x1b[[E", function(0x3F)},  SequenceKey{"\x1b[15~", function(0x3F)},
    SequenceKey{"\x1b[17~", function(0x40)}, SequenceKey{"\x1b[18~", function(0x41)},
    SequenceKey{"\x1b[19~", function(0x42)}, SequenceKey{"\x1b[20~", function(0x43)},
    SequenceKey{"\x1b[21~", function(0x44)}, SequenceKey{"\x1b[23~", function(0x57)},
    SequenceKey{"\x1b[24~", function(0x58)}, SequenceKey{"\x1bOM", KeyStroke{0x0D, 0x1C, ENHANCED}},
});

// In the sorted table a duplicate would sit beside its twin, so one pass over neighbours finds
// any.
static_assert(std::adjacent_find(SEQUENCES.begin(), SEQUENCES.end(),
                                 [](const SequenceKey& a, const SequenceKey& b) {
                                   return a.sequence == b.sequence;
                                 }) == SEQUENCES.end(),
              "each sequence names one key");

// found: the bytes are a whole table entry; partial: they begin a longer entry, so more bytes are
// awaited; none: neither.
enum class Match { found, partial, none };

struct Lookup {
  Match match = Match::none;
  KeyStroke key;
};

// Every entry that starts with `sequence` sorts at or after it, and nothing else can sort between
// them, so the first entry not below it is the only one to test. E.g. "\x1b[1" lands on "\x1b[11~"
// and is partial.
Lookup lookUp(std::string_view sequence) {
  const auto* at = std::lower_bound(
      SEQUENCES.begin(), SEQUENCES.end(), sequence,
      [](const SequenceKey& entry, std::string_view wanted) { return entry.sequence < wanted; });
  if (at == SEQUENCES.end()) return {};
  if (at->sequence == sequence) return {Match::found, at->key};
  if (at->sequence.starts_with(sequence)) return {Match::partial, {}};
  return {};
}

// A CSI or SS3 sequence ends at its first byte in 0x40-0x7E; the Linux
// console's ESC [ [ x is the one that goes on past such a byte.
bool isComplete(std::string_view sequence) {
  // ESC [ [ x goes past its third byte '[' (0x5B), so it counts as complete only once its fourth
  // byte is there.
  if (sequence.starts_with("\x1b[[")) return sequence.size() >= 4;
  const auto last = static_cast<std::uint8_t>(sequence.back());
  // "\x1b[1;5" ends in '5' (0x35) and waits for more; "\x1b[1;5C" ends in 'C' (0x43) and is
  // complete.
  return sequence.size() >= 3 && last >= 0x40 && last <= 0x7E;
}

bool isDigits(std::string_view text) {
  // Empty text counts as digits; modifiedKey rejects an empty modifier itself.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The control-key state of an xterm modifier parameter: 1 + Shift(1), Alt(2), Ctrl(4).
std::uint32_t modifierState(std::string_view parameter) {
  unsigned value = 0;
  for (const char c : parameter) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Stops the parse before the value can overflow; a parameter above 255 gives no modifiers.
    if (value > 255) return 0;
  }
  // 1 (or nothing) means no modifier. "5" gives bits 4, Ctrl; "6" gives bits 5, Shift and Ctrl.
  if (value < 2) return 0;
  const unsigned bits = value - 1;
  std::uint32_t state = 0;
  if ((bits & 1U) != 0) state |= KEY_STATE_SHIFT;
  if ((bits & 2U) != 0) state |= KEY_STATE_LEFT_ALT;
  if ((bits & 4U) != 0) state |= KEY_STATE_LEFT_CTRL;
  return state;
}

// The key of a complete sequence that carries a modifier parameter:
// ESC [ 1 ; m X, ESC [ n ; m ~, ESC O m X and ESC O 1 ; m X.
std::optional<KeyStroke> modifiedKey(std::string_view sequence) {
  // Reached only for a complete sequence of at least three bytes. In "\x1b[1;5C" the parameters
  // are "1;5", number "1" and modifier "5".
  const char introducer = sequence[1];
  const char final = sequence.back();
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  const std::size_t semicolon = parameters.find(';');
  std::string_view number = parameters.substr(0, semicolon);
  std::string_view modifier;
  if (semicolon != std::string_view::npos) modifier = parameters.substr(semicolon + 1);
  // SS3 puts the modifier alone after O: "\x1bO5P" gives an empty number and modifier "5".
  if (introducer == 'O' && semicolon == std::string_view::npos) std::swap(number, modifier);
  if (modifier.empty() || !isDigits(number) || !isDigits(modifier)) return std::nullopt;

  // The sequence is rebuilt without its modifier and looked up. For a letter final both
  // introducers are tried, since some keys appear under one only: "\x1b[1;2P" misses on "\x1b[P",
  // finds F1 as "\x1bOP", and comes out as Shift+F1.
  std::string base{"\x1b"};
  std::string other{"\x1b"};
  if (final == '~') {
    // The tilde form exists only after CSI.
    if (introducer != '[') return std::nullopt;
    base.append("[").append(number).append("~");
  } else {
    // A letter form may carry no number or the number 1, nothing else.
    if (!number.empty() && number != "1") return std::nullopt;
    base.append(introducer == '[' ? "[" : "O").push_back(final);
    other.append(introducer == '[' ? "O" : "[").push_back(final);
  }
  Lookup found = lookUp(base);
  if (found.match != Match::found) found = lookUp(other);
  if (found.match != Match::found) return std::nullopt;
  return withState(found.key, modifierState(modifier));
}

// ---- UTF-8 -----------------------------------------------------------------

std::size_t utf8Length(std::uint8_t lead) {
  // 0xC0 and 0xC1 could only start overlong forms and 0xF5 up lie past U+10FFFF; those and
  // continuation bytes give 0, no character.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The character of a whole UTF-8 sequence, or nothing for an overlong or
// out-of-range one.
std::optional<char32_t> decodeUtf8(std::string_view bytes) {
  // SMALLEST[n] is the lowest value that needs n bytes; a smaller one was encoded overlong, e.g.
  // E0 80 80 decodes to 0, below 0x800.
  constexpr std::array<char32_t, 5> SMALLEST = {0, 0, 0x80, 0x800, 0x10000};
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  // The lead keeps 7 - n bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. C3 A9 gives
  // (0x03 << 6) | 0x29 = 0xE9.
  char32_t value = lead & (0xFFU >> (bytes.size() + 1));
  for (std::size_t i = 1; i < bytes.size(); ++i)
    value = (value << 6) | (static_cast<std::uint8_t>(bytes[i]) & 0x3FU);
  if (value < SMALLEST[bytes.size()] || value > 0x10FFFF) return std::nullopt;
  // Surrogate halves are no characters of their own.
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return value;
}

// Continuation bytes have the form 10xxxxxx.
bool isContinuation(std::uint8_t byte) {
  return (byte & 0xC0U) == 0x80U;
}

}  // namespace

void pushKeyPress(const KeyStroke& key, std::vector<InputRecord>& events) {
  // Key-down and key-up share every field but keyDown; the repeat count is always 1.
  InputRecord record;
  record.eventType = InputEventType::key;
  record.key.keyDown = true;
  record.key.repeatCount = 1;
  record.key.virtualScanCode = key.scanCode;
  record.key.character = key.character;
  record.key.controlKeyState = key.controlKeyState;
  events.push_back(record);
  record.key.keyDown = false;
  events.push_back(record);
}

void KeyDecoder::feed(std::span<const std::uint8_t> bytes, std::vector<InputRecord>& events) {
  // Only arriving bytes reset the quiet time, since the timeout counts from the last byte.
  if (bytes.empty()) return;
  quiet_ = {};
  for (const std::uint8_t byte : bytes) takeByte(byte, events);
}

void KeyDecoder::elapse(std::chrono::steady_clock::duration elapsed,
                        std::vector<InputRecord>& events) {
  // With nothing held, time passing changes nothing.
  if (pending_.empty()) return;
  quiet_ += elapsed;
  if (quiet_ >= ESC_TIMEOUT) flushOnTimeout(events);
}

// Which handler takes the byte depends on what is held: nothing, a UTF-8 lead (possibly after an
// Alt ESC), a lone ESC, or an escape sequence.
void KeyDecoder::takeByte(std::uint8_t byte, std::vector<InputRecord>& events) {
  if (pending_.empty()) return takeFreshByte(byte, events);
  if (static_cast<std::uint8_t>(pending_[0]) != ESC) return takeUtf8Byte(byte, events);
  if (pending_.size() == 1) return takeAfterEscape(byte, events);
  takeSequenceByte(byte, events);
}

void KeyDecoder::takeFreshByte(std::uint8_t byte, std::vector<InputRecord>& events) {
  if (byte == ESC) {
    pending_.assign(1, static_cast<char>(ESC));
    return;
  }
  // Alt is read before it is cleared so an eight-bit byte can still carry it.
  const std::uint32_t alt = altHeld_ ? KEY_STATE_LEFT_ALT : 0;
  if (byte < 0x80) {
    altHeld_ = false;
    return pushKeyPress(asciiKey(byte), events);
  }
  if (encoding_ == InputEncoding::eightBit) {
    altHeld_ = false;
    // Scan code 0, as the terminal gives no key position for the byte.
    return pushKeyPress({byte, 0, alt}, events);
  }
  if (utf8Length(byte) == 0) {
    altHeld_ = false;  // a stray continuation or an invalid lead byte
    return;
  }
  // altHeld_ is kept here so the finished character carries Alt.
  pending_.assign(1, static_cast<char>(byte));
}

void KeyDecoder::takeAfterEscape(std::uint8_t byte, std::vector<InputRecord>& events) {
  // The first ESC becomes the Esc key; pending_ still holds one ESC, which starts the next key.
  if (byte == ESC) return pushKeyPress(ESC_KEY, events);  // the second ESC starts anew
  if (byte == '[' || byte == 'O') {
    pending_.push_back(static_cast<char>(byte));
    return;
  }
  pending_.clear();
  // ESC before a non-ASCII byte is Alt with that character; the byte starts fresh with altHeld_
  // set.
  if (byte >= 0x80) {
    altHeld_ = true;
    return takeFreshByte(byte, events);
  }
  // ESC then an ASCII byte: ESC 'x' is x with Alt.
  pushKeyPress(withState(asciiKey(byte), KEY_STATE_LEFT_ALT), events);
}

void KeyDecoder::takeSequenceByte(std::uint8_t byte, std::vector<InputRecord>& events) {
  if (byte < 0x20 || byte >= 0x7F) {
    pending_.clear();  // a broken sequence: drop it, the byte is a key of its own
    return takeFreshByte(byte, events);
  }
  // Once MAX_SEQUENCE bytes are held, further bytes are swallowed until one at 0x40 or above ends
  // it; no key is sent.
  if (pending_.size() >= MAX_SEQUENCE) {
    // Garbage too long for any key: swallow it up to its final byte.
    if (byte >= 0x40) pending_.clear();
    return;
  }
  pending_.push_back(static_cast<char>(byte));
  // Looked up after each byte, so a table key is sent on its last byte without waiting for a
  // final-byte test.
  const Lookup found = lookUp(pending_);
  switch (found.match) {
    case Match::found:
      pending_.clear();
      return pushKeyPress(found.key, events);
    case Match::partial:
      return;
    case Match::none:
      break;
  }
  // No match but not complete yet, as with "\x1b[1;": wait for more bytes.
  if (isComplete(pending_)) finishSequence(events);
}

void KeyDecoder::finishSequence(std::vector<InputRecord>& events) {
  const std::optional<KeyStroke> key = modifiedKey(pending_);
  pending_.clear();
  // A complete sequence that names no key is dropped.
  if (key) pushKeyPress(*key, events);
}

void KeyDecoder::takeUtf8Byte(std::uint8_t byte, std::vector<InputRecord>& events) {
  // A byte that cannot continue the character ends it; the byte is then taken afresh.
  if (!isContinuation(byte)) {
    pending_.clear();  // an unfinished character is dropped
    altHeld_ = false;
    return takeFreshByte(byte, events);
  }
  pending_.push_back(static_cast<char>(byte));
  // The character is complete when the held count reaches the length its lead byte gives.
  if (pending_.size() == utf8Length(static_cast<std::uint8_t>(pending_[0]))) finishUtf8(events);
}

void KeyDecoder::finishUtf8(std::vector<InputRecord>& events) {
  // Alt is read before the reset below clears it.
  const std::uint32_t alt = altHeld_ ? KEY_STATE_LEFT_ALT : 0;
  const std::optional<char32_t> character = decodeUtf8(pending_);
  pending_.clear();
  altHeld_ = false;
  if (!character) return;
  const std::optional<std::uint8_t> byte = byteOfCharacter(*character);
  // A character code page 437 lacks is dropped; a found one is sent with scan code 0.
  if (byte) pushKeyPress({*byte, 0, alt}, events);
}

void KeyDecoder::flushOnTimeout(std::vector<InputRecord>& events) {
  // pending_ is cleared after the move, as a moved-from string need not be empty.
  const std::string held = std::move(pending_);
  pending_.clear();
  altHeld_ = false;
  quiet_ = {};
  // Only a lone ESC or ESC with one byte (only '[' or 'O' can be held that way) becomes a key;
  // longer escape sequences and unfinished UTF-8 characters are dropped.
  if (held.size() == 1 && static_cast<std::uint8_t>(held[0]) == ESC)
    return pushKeyPress(ESC_KEY, events);
  // ESC [ or ESC O alone: Alt with that key, as the user typed it.
  if (held.size() == 2 && static_cast<std::uint8_t>(held[0]) == ESC)
    return pushKeyPress(withState(asciiKey(static_cast<std::uint8_t>(held[1])), KEY_STATE_LEFT_ALT),
                        events);
}

}  // namespace kestrune::platform
