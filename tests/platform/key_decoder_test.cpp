/*
 * Tests how KeyDecoder turns bytes read from a terminal into key events, each one a press followed
 * by its release. Every row of one table is decoded twice: once in a single read, and once a byte
 * at a time with 10ms pauses. The two results must match, so no sequence depends on how reads
 * happen to split it. keysOf folds each press and release pair into one KeyStroke, so rows and
 * checks name each key once. The Timing fixture scripts reads and pauses around the 50ms Esc
 * timeout, and covers unfinished sequences.
 */
#include "platform/posix/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::platform {

// Found by GoogleTest next to KeyStroke, to print a key that differs.
void PrintTo(const KeyStroke& k, std::ostream* out) {
  *out << "{char " << static_cast<int>(k.character) << ", scan 0x" << std::hex
       << static_cast<int>(k.scanCode) << ", state 0x" << k.controlKeyState << std::dec << "}";
}

namespace {

using namespace std::chrono_literals;

// Short aliases keep each table row on one line; combine them with | as in ENH | SHIFT.
constexpr std::uint32_t SHIFT = KEY_STATE_SHIFT;
constexpr std::uint32_t CTRL = KEY_STATE_LEFT_CTRL;
constexpr std::uint32_t ALT = KEY_STATE_LEFT_ALT;
constexpr std::uint32_t ENH = KEY_STATE_ENHANCED;

// The span points into the caller's characters without copying, so the text must stay alive until
// feed returns, which each caller here ensures.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The keys of a run of events, checking that each key is a press followed
// by the release of the same key.
std::vector<KeyStroke> keysOf(const std::vector<InputRecord>& events) {
  std::vector<KeyStroke> keys;
  // An odd count still stops the loop below at the last whole pair, because i + 1 < size, so the
  // unpaired event is never indexed.
  EXPECT_EQ(events.size() % 2, 0U) << "a press without its release";
  for (std::size_t i = 0; i + 1 < events.size(); i += 2) {
    const InputRecord& down = events[i];
    const InputRecord& up = events[i + 1];
    EXPECT_EQ(down.eventType, InputEventType::key);
    EXPECT_TRUE(down.key.keyDown);
    EXPECT_FALSE(up.key.keyDown);
    EXPECT_EQ(down.key.character, up.key.character);
    EXPECT_EQ(down.key.virtualScanCode, up.key.virtualScanCode);
    EXPECT_EQ(down.key.controlKeyState, up.key.controlKeyState);
    // Only the press is kept, since the checks above have already tied the release to it; the scan
    // code is narrowed to the byte KeyStroke holds.
    keys.push_back({down.key.character, static_cast<std::uint8_t>(down.key.virtualScanCode),
                    down.key.controlKeyState});
  }
  return keys;
}

std::vector<KeyStroke> decodeWhole(std::string_view bytes, InputEncoding encoding) {
  // A new decoder for each call, so a byte held back by one case cannot join the next case's
  // bytes.
  KeyDecoder decoder(encoding);
  std::vector<InputRecord> events;
  // No time passes after this single read, so no key comes from the timeout and every expected key
  // must come from the bytes alone.
  decoder.feed(bytesOf(bytes), events);
  return keysOf(events);
}

std::vector<KeyStroke> decodeByteByByte(std::string_view bytes, InputEncoding encoding) {
  KeyDecoder decoder(encoding);
  std::vector<InputRecord> events;
  // Each one-byte substr is a separate read; the pauses add at most 10ms between bytes, so the
  // decoder never reaches its 50ms timeout.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    decoder.feed(bytesOf(bytes.substr(i, 1)), events);
    decoder.elapse(10ms, events);  // reads come apart, but well within the Esc timeout
  }
  return keysOf(events);
}

// One table row: the bytes read and the keys they must give, in order; an empty list means every
// byte is dropped.
struct DecodeCase {
  std::string bytes;
  std::vector<KeyStroke> keys;
};

// GoogleTest prints a failing parameter with this operator, so control and high bytes are written
// as \x escapes to keep the row readable.
std::ostream& operator<<(std::ostream& out, const DecodeCase& c) {
  out << '"';
  for (const char ch : c.bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    // Only 0x20 to 0x7E are printed as they are; 0x7F and everything above go out as escapes.
    if (byte >= 0x20 && byte < 0x7F)
      out << ch;
    else
      out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
  }
  return out << '"';
}

// Taking int lets rows write 'q' or 0x82 alike; both values are narrowed to a byte, and the state
// defaults to no modifiers.
KeyStroke key(int character, int scan, std::uint32_t state = 0) {
  return {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan), state};
}

// A literal "\0" would give an empty std::string, because construction stops at the NUL, so the
// count constructor is used to get the single zero byte.
std::string nul() {
  return std::string(1, '\0');
}

// Trace of a modifier row: in "\x1b[1;8H" the 8 less 1 is 7, which is 1 + 2 + 4, giving Shift, Alt
// and Ctrl. Function key rows carry no ENH even with a modifier. In "\xc3(" the lead byte is
// dropped but the '(' after it still counts as a key. The 100-digit parameter row shows that an
// overlong sequence is dropped without swallowing the y that follows it.
const std::vector<DecodeCase> KEY_TABLE = {
    // Letters by keyboard row, lower and upper case.
    {"q", {key('q', 0x10)}},
    {"p", {key('p', 0x19)}},
    {"a", {key('a', 0x1E)}},
    {"l", {key('l', 0x26)}},
    {"z", {key('z', 0x2C)}},
    {"m", {key('m', 0x32)}},
    {"A", {key('A', 0x1E, SHIFT)}},
    {"Q", {key('Q', 0x10, SHIFT)}},
    {"M", {key('M', 0x32, SHIFT)}},
    // Digits and their shifted characters.
    {"1", {key('1', 0x02)}},
    {"9", {key('9', 0x0A)}},
    {"0", {key('0', 0x0B)}},
    {"!", {key('!', 0x02, SHIFT)}},
    {"@", {key('@', 0x03, SHIFT)}},
    {"^", {key('^', 0x07, SHIFT)}},
    {")", {key(')', 0x0B, SHIFT)}},
    // Punctuation, plain and shifted.
    {"-", {key('-', 0x0C)}},
    {"=", {key('=', 0x0D)}},
    {"[", {key('[', 0x1A)}},
    {"]", {key(']', 0x1B)}},
    {";", {key(';', 0x27)}},
    {"'", {key('\'', 0x28)}},
    {"`", {key('`', 0x29)}},
    {"\\", {key('\\', 0x2B)}},
    {",", {key(',', 0x33)}},
    {".", {key('.', 0x34)}},
    {"/", {key('/', 0x35)}},
    {"_", {key('_', 0x0C, SHIFT)}},
    {"+", {key('+', 0x0D, SHIFT)}},
    {"{", {key('{', 0x1A, SHIFT)}},
    {"}", {key('}', 0x1B, SHIFT)}},
    {":", {key(':', 0x27, SHIFT)}},
    {"\"", {key('"', 0x28, SHIFT)}},
    {"~", {key('~', 0x29, SHIFT)}},
    {"|", {key('|', 0x2B, SHIFT)}},
    {"<", {key('<', 0x33, SHIFT)}},
    {">", {key('>', 0x34, SHIFT)}},
    {"?", {key('?', 0x35, SHIFT)}},
    // Blank, Enter, Backspace, Tab.
    {" ", {key(' ', 0x39)}},
    {"\r", {key(13, 0x1C)}},
    {"\x7f", {key(8, 0x0E)}},
    {"\x08", {key(8, 0x0E)}},
    {"\t", {key(9, 0x0F)}},
    // Ctrl with letters and symbols.
    {"\x01", {key(1, 0x1E, CTRL)}},
    {"\x03", {key(3, 0x2E, CTRL)}},
    {"\x0a", {key(10, 0x24, CTRL)}},
    {"\x0c", {key(12, 0x26, CTRL)}},
    {"\x1a", {key(0x1A, 0x2C, CTRL)}},
    {"\x1c", {key(0x1C, 0x2B, CTRL)}},
    {"\x1d", {key(0x1D, 0x1B, CTRL)}},
    {"\x1e", {key(0x1E, 0x07, CTRL)}},
    {"\x1f", {key(0x1F, 0x0C, CTRL)}},
    {nul(), {key(0, 0x39, CTRL)}},
    // ESC before a key: Alt.
    {"\x1b"
     "a",
     {key('a', 0x1E, ALT)}},
    {"\x1b"
     "A",
     {key('A', 0x1E, SHIFT | ALT)}},
    {"\x1b"
     "1",
     {key('1', 0x02, ALT)}},
    {"\x1b\r", {key(13, 0x1C, ALT)}},
    // Cursor keys, CSI and SS3.
    {"\x1b[A", {key(0, 0x48, ENH)}},
    {"\x1b[B", {key(0, 0x50, ENH)}},
    {"\x1b[C", {key(0, 0x4D, ENH)}},
    {"\x1b[D", {key(0, 0x4B, ENH)}},
    {"\x1bOA", {key(0, 0x48, ENH)}},
    {"\x1bOB", {key(0, 0x50, ENH)}},
    {"\x1bOC", {key(0, 0x4D, ENH)}},
    {"\x1bOD", {key(0, 0x4B, ENH)}},
    {"\x1b[H", {key(0, 0x47, ENH)}},
    {"\x1bOH", {key(0, 0x47, ENH)}},
    {"\x1b[1~", {key(0, 0x47, ENH)}},
    {"\x1b[7~", {key(0, 0x47, ENH)}},
    {"\x1b[F", {key(0, 0x4F, ENH)}},
    {"\x1bOF", {key(0, 0x4F, ENH)}},
    {"\x1b[4~", {key(0, 0x4F, ENH)}},
    {"\x1b[8~", {key(0, 0x4F, ENH)}},
    {"\x1b[2~", {key(0, 0x52, ENH)}},
    {"\x1b[3~", {key(0, 0x53, ENH)}},
    {"\x1b[5~", {key(0, 0x49, ENH)}},
    {"\x1b[6~", {key(0, 0x51, ENH)}},
    // Function keys in their xterm, VT220 and Linux console forms.
    {"\x1bOP", {key(0, 0x3B)}},
    {"\x1bOQ", {key(0, 0x3C)}},
    {"\x1bOR", {key(0, 0x3D)}},
    {"\x1bOS", {key(0, 0x3E)}},
    {"\x1b[11~", {key(0, 0x3B)}},
    {"\x1b[12~", {key(0, 0x3C)}},
    {"\x1b[13~", {key(0, 0x3D)}},
    {"\x1b[14~", {key(0, 0x3E)}},
    {"\x1b[[A", {key(0, 0x3B)}},
    {"\x1b[[B", {key(0, 0x3C)}},
    {"\x1b[[C", {key(0, 0x3D)}},
    {"\x1b[[D", {key(0, 0x3E)}},
    {"\x1b[[E", {key(0, 0x3F)}},
    {"\x1b[15~", {key(0, 0x3F)}},
    {"\x1b[17~", {key(0, 0x40)}},
    {"\x1b[18~", {key(0, 0x41)}},
    {"\x1b[19~", {key(0, 0x42)}},
    {"\x1b[20~", {key(0, 0x43)}},
    {"\x1b[21~", {key(0, 0x44)}},
    {"\x1b[23~", {key(0, 0x57)}},
    {"\x1b[24~", {key(0, 0x58)}},
    {"\x1bOM", {key(13, 0x1C, ENH)}},
    // Modifier parameters: 1 + Shift 1, Alt 2, Ctrl 4.
    {"\x1b[1;2A", {key(0, 0x48, ENH | SHIFT)}},
    {"\x1b[1;5D", {key(0, 0x4B, ENH | CTRL)}},
    {"\x1b[1;8H", {key(0, 0x47, ENH | SHIFT | ALT | CTRL)}},
    {"\x1b[3;3~", {key(0, 0x53, ENH | ALT)}},
    {"\x1b[15;5~", {key(0, 0x3F, CTRL)}},
    {"\x1b[1;2P", {key(0, 0x3B, SHIFT)}},
    {"\x1bO5S", {key(0, 0x3E, CTRL)}},
    // UTF-8 characters become their code page 437 byte.
    {"\xc3\xa9", {key(0x82, 0)}},
    {"\xce\x98", {key(0xE9, 0)}},
    {"\xe2\x96\x88", {key(0xDB, 0)}},
    {"\xc2\xa0", {key(0xFF, 0)}},
    {"\x1b\xc3\xa9", {key(0x82, 0, ALT)}},
    // Characters without a code page 437 byte, and broken UTF-8, are dropped.
    {"\xe2\x82\xac", {}},
    {"\xf0\x9f\x98\x80", {}},
    {"\xc0\xaf", {}},
    {"\xe0\x80\xaf", {}},
    {"\xed\xa0\x80", {}},
    {"\xff", {}},
    {"\xc3(", {key('(', 0x0A, SHIFT)}},
    // Unknown complete sequences are dropped whole, and what follows is a key.
    {"\x1b[99~x", {key('x', 0x2D)}},
    {"\x1b[200~", {}},
    {"\x1b[201~", {}},
    {"\x1b[I", {}},
    {"\x1b[O", {}},
    {"\x1b[?1;2c", {}},
    {"\x1bOx", {}},
    {"\x1b[1;5Z", {}},
    {"\x1b[27;5;13~", {}},
    {"\x1b[" + std::string(100, '1') + "~y", {key('y', 0x15)}},
    // A sequence broken by a control byte is dropped; the byte is a key.
    {"\x1b[1\r", {key(13, 0x1C)}},
    // Several keys in one read.
    {"ab\r", {key('a', 0x1E), key('b', 0x30), key(13, 0x1C)}},
    {"\x1b[A\x1b[B", {key(0, 0x48, ENH), key(0, 0x50, ENH)}},
    {"\x1b\x1b", {key(27, 0x01)}},
};

// An empty fixture whose only job is to carry a DecodeCase into each TEST_P.
class KeyTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyTable, DecodesBytesReadAtOnce) {
  EXPECT_EQ(decodeWhole(GetParam().bytes, InputEncoding::utf8), GetParam().keys);
}

TEST_P(KeyTable, DecodesBytesSplitAcrossReads) {
  // Expects exactly the same keys as the whole read above.
  EXPECT_EQ(decodeByteByByte(GetParam().bytes, InputEncoding::utf8), GetParam().keys);
}

// Makes one test instance for each table row, for each of the two TEST_P bodies.
INSTANTIATE_TEST_SUITE_P(EveryRow, KeyTable, ::testing::ValuesIn(KEY_TABLE));

// With eightBit, bytes above 0x7F are not read as UTF-8: each passes through as its own character
// with scan code 0. An ESC before such a byte still adds Alt.
TEST(KeyDecoder, EightBitTerminalPassesBytesOn) {
  EXPECT_EQ(decodeWhole("\xe9\x82", InputEncoding::eightBit),
            (std::vector<KeyStroke>{key(0xE9, 0), key(0x82, 0)}));
  EXPECT_EQ(decodeWhole("\x1b\xe9", InputEncoding::eightBit),
            (std::vector<KeyStroke>{key(0xE9, 0, ALT)}));
}

// A decoder driven by a script of reads and pauses.
class Timing : public ::testing::Test {
 protected:
  // Events pile up in events_ across reads and waits until keys() is called.
  void read(std::string_view bytes) { decoder_.feed(bytesOf(bytes), events_); }
  void wait(std::chrono::steady_clock::duration elapsed) { decoder_.elapse(elapsed, events_); }
  // keys() empties events_, so each check sees only what came after the previous check.
  std::vector<KeyStroke> keys() {
    std::vector<KeyStroke> result = keysOf(events_);
    events_.clear();
    return result;
  }

  KeyDecoder decoder_{InputEncoding::utf8};
  std::vector<InputRecord> events_;
};

// 49ms leaves the ESC held, and waiting() reports that; one more millisecond reaches exactly 50ms,
// and the ESC comes out as the Esc key.
TEST_F(Timing, LoneEscIsTheEscKeyAfterFiftyMilliseconds) {
  read("\x1b");
  wait(49ms);
  EXPECT_TRUE(keys().empty());
  EXPECT_TRUE(decoder_.waiting());
  wait(1ms);
  EXPECT_EQ(keys(), std::vector<KeyStroke>{key(27, 0x01)});
  EXPECT_FALSE(decoder_.waiting());
}

// One 50ms step must act the same as 49ms followed by 1ms.
TEST_F(Timing, FiftyMillisecondsInOneStep) {
  read("\x1b");
  wait(50ms);
  EXPECT_EQ(keys(), std::vector<KeyStroke>{key(27, 0x01)});
}

// Time accumulates across calls: forty-nine 1ms steps release nothing, and the fiftieth does.
TEST_F(Timing, ShortPausesAddUp) {
  read("\x1b");
  for (int i = 0; i < 49; ++i) wait(1ms);
  EXPECT_TRUE(keys().empty());
  wait(1ms);
  EXPECT_EQ(keys(), std::vector<KeyStroke>{key(27, 0x01)});
}

// A byte that arrives before the timeout joins the held ESC and becomes an Alt key.
TEST_F(Timing, LetterWithinTimeoutIsAlt) {
  read("\x1b");
  wait(49ms);
  read("x");
  EXPECT_EQ(keys(), std::vector<KeyStroke>{key('x', 0x2D, ALT)});
}

// Once the timeout has passed, the ESC is already a key of its own, so the letter after it has no
// Alt.
TEST_F(Timing, LetterAfterTimeoutIsEscThenLetter) {
  read("\x1b");
  wait(50ms);
  read("x");
  EXPECT_EQ(keys(), (std::vector<KeyStroke>{key(27, 0x01), key('x', 0x2D)}));
}

// The pauses add up to 90ms, but each byte starts the count again and no single gap reaches 50ms,
// so the sequence completes; its 5 less 1 is 4, which is Ctrl.
TEST_F(Timing, EveryByteRestartsTheTimeout) {
  read("\x1b[");
  wait(30ms);
  read("1");
  wait(30ms);
  read(";");
  wait(30ms);
  read("5A");
  EXPECT_EQ(keys(), std::vector<KeyStroke>{key(0, 0x48, ENH | CTRL)});
}

// ESC [ with no further bytes is not dropped at the timeout: it becomes Alt with the bracket key,
// unlike the longer sequence in the next test.
TEST_F(Timing, EscBracketAloneIsAltBracket) {
  read("\x1b[");
  wait(50ms);
  EXPECT_EQ(keys(), std::vector<KeyStroke>{key('[', 0x1A, ALT)});
}

// The held ESC [ 1 ; is dropped whole, and the decoder is left holding nothing.
TEST_F(Timing, UnfinishedSequenceIsDroppedAtTimeout) {
  read("\x1b[1;");
  wait(50ms);
  EXPECT_TRUE(keys().empty());
  EXPECT_FALSE(decoder_.waiting());
  // The next byte starts fresh, so k is a plain key.
  read("k");
  EXPECT_EQ(keys(), std::vector<KeyStroke>{key('k', 0x25)});
}

// The two held bytes of a three-byte character are dropped; sending all three bytes again then
// gives the code page 437 byte, so no leftover byte joins the new ones.
TEST_F(Timing, UnfinishedUtf8IsDroppedAtTimeout) {
  read("\xe2\x96");
  wait(50ms);
  EXPECT_TRUE(keys().empty());
  read("\xe2\x96\x88");
  EXPECT_EQ(keys(), std::vector<KeyStroke>{key(0xDB, 0)});
}

// Time that passes with nothing held is not counted against a later ESC, so 49ms after it is still
// short of the timeout.
TEST_F(Timing, TimeWithNothingHeldChangesNothing) {
  wait(1000ms);
  read("\x1b");
  wait(49ms);
  EXPECT_TRUE(keys().empty());
}

}  // namespace
}  // namespace kestrune::platform
