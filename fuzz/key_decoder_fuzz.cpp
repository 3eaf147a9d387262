// libFuzzer target for the terminal key decoder: any bytes, read in any
// pieces and with any pauses between them. Build by hand, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/key_decoder_fuzz.cpp src/platform/posix/key_decoder.cpp \
//     src/platform/posix/code_page_437.cpp -o key_decoder_fuzz
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "platform/posix/key_decoder.h"

namespace {

using kestrune::platform::InputEncoding;
using kestrune::platform::InputRecord;
using kestrune::platform::KeyDecoder;

constexpr std::uint32_t KNOWN_STATE =
    kestrune::platform::KEY_STATE_SHIFT | kestrune::platform::KEY_STATE_LEFT_ALT |
    kestrune::platform::KEY_STATE_LEFT_CTRL | kestrune::platform::KEY_STATE_ENHANCED;

using kestrune::fuzz::require;

/// Every key is a press and then the release of the same key, with a
/// character or a scan code, and only the state bits a terminal can tell.
void checkEvents(const std::vector<InputRecord>& events) {
  require(events.size() % 2 == 0);
  for (std::size_t i = 0; i < events.size(); i += 2) {
    const auto& down = events[i].key;
    const auto& up = events[i + 1].key;
    require(events[i].eventType == kestrune::platform::InputEventType::key);
    require(down.keyDown && !up.keyDown);
    require(down.character == up.character && down.virtualScanCode == up.virtualScanCode &&
            down.controlKeyState == up.controlKeyState);
    require(down.character != 0 || down.virtualScanCode != 0);
    require((down.controlKeyState & ~KNOWN_STATE) == 0);
  }
}

std::vector<InputRecord> decodeWhole(std::span<const std::uint8_t> bytes, InputEncoding encoding) {
  KeyDecoder decoder(encoding);
  std::vector<InputRecord> events;
  decoder.feed(bytes, events);
  return events;
}

/// The same bytes in pieces whose sizes come from the bytes themselves, with
/// no time passing: the keys must not depend on how the reads fell.
std::vector<InputRecord> decodeInPieces(std::span<const std::uint8_t> bytes,
                                        InputEncoding encoding) {
  KeyDecoder decoder(encoding);
  std::vector<InputRecord> events;
  std::size_t at = 0;
  std::uint32_t seed = 2166136261U;
  while (at < bytes.size()) {
    seed = (seed ^ bytes[at]) * 16777619U;
    const std::size_t piece = 1 + seed % 7;
    const std::size_t size = piece < bytes.size() - at ? piece : bytes.size() - at;
    decoder.feed(bytes.subspan(at, size), events);
    at += size;
  }
  return events;
}

/// Reads and pauses as the bytes say: a byte below 0x08 is a pause of that
/// many times 10 ms, anything else a byte read. Nothing is held once the
/// Esc timeout has passed.
void decodeWithPauses(std::span<const std::uint8_t> bytes, InputEncoding encoding) {
  using namespace std::chrono_literals;
  KeyDecoder decoder(encoding);
  std::vector<InputRecord> events;
  for (const std::uint8_t byte : bytes) {
    if (byte < 0x08) {
      decoder.elapse(byte * 10ms, events);
      continue;
    }
    decoder.feed(std::span(&byte, 1), events);
  }
  decoder.elapse(KeyDecoder::ESC_TIMEOUT, events);
  require(!decoder.waiting());
  checkEvents(events);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const InputEncoding encoding = (data[0] & 1) != 0 ? InputEncoding::utf8 : InputEncoding::eightBit;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const std::vector<InputRecord> whole = decodeWhole(bytes, encoding);
  checkEvents(whole);
  require(decodeInPieces(bytes, encoding) == whole);
  decodeWithPauses(bytes, encoding);
  return 0;
}
