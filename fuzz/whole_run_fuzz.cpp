// libFuzzer target for whole runs on the in-memory console and file system:
// a random list file, signature files, a target with old bytes (or none, or
// a name that cannot be opened), keys and console resizes at random moments,
// and sometimes a disk that fills up. Whatever happens, the run ends with
// 0 or 1, and 1 only with a line on standard error that says why; every
// line told there is one "kestrune: " line without control bytes; every
// file keeps its old bytes, at most one file grows (or is created),
// and what it gains is one whole signature block (a beginning of one when a
// write failed for want of space), its lines ended as the file's last line
// end within reach says, else as the signature file's first one does. The run never waits, as no
// other program holds a file; the screen ends blank in 7 on 0 with the cursor at the top left, and
// no handle stays open. The command line comes the Windows way or as POSIX arguments.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/run_error.h"
#include "frame/start_up.h"
#include "fuzz_support.h"
#include "picker/signature_append.h"
#include "picker/signature_list.h"
#include "support/memory_file_system.h"
#include "support/test_keys.h"
#include "support/whole_run.h"

namespace {

using kestrune::fuzz::require;
using kestrune::platform::InputEventType;
using kestrune::platform::InputRecord;
using kestrune::platform::MemoryConsole;
using kestrune::platform::MemoryFileSystem;
using kestrune::testing::blockOf;
using kestrune::testing::keyDown;
using kestrune::testing::keyEvent;
using kestrune::testing::pressKey;
using kestrune::testing::withLf;

constexpr std::uint8_t ENTER = 13;
constexpr std::uint8_t BACKSPACE = 8;
constexpr std::uint8_t CTRL_Z = 0x1A;

/// The files a run may find or make; the signature names are those the
/// seeds' lists give.
constexpr std::array<std::string_view, 5> FILE_NAMES = {"kest.cfg", "s1", "s2", "s3", "t.txt"};
/// What the command tail may name: the target in several spellings of one
/// name, another of the run's files, and names that cannot be opened.
constexpr std::array<std::string_view, 9> TARGET_NAMES = {
    "t.txt", "T.TXT", "t.txt  ", "s1", "kest.cfg", "nodir/t.txt", "NUL", "", "\"t.txt\""};

using Files = std::map<std::string, std::string, std::less<>>;

/// A signature file's data: its bytes up to the first Ctrl-Z.
std::string_view dataOf(std::string_view bytes) {
  return bytes.substr(0, bytes.find(static_cast<char>(CTRL_Z)));
}

/// Whether a signature file's lines end in LF: its data's first line end is
/// an LF alone.
bool endsLinesInLf(std::string_view data) {
  const std::size_t first = data.find_first_of("\r\n");
  return first != std::string_view::npos && data[first] == '\n';
}

/// What the append copies of a signature file's data: its lines, each
/// written back with CR LF. A CR ends a line and takes one LF behind it
/// along; in a file whose lines end in LF, an LF alone ends one too.
std::string copiedLines(std::string_view data) {
  const std::string_view stops = endsLinesInLf(data) ? "\r\n" : "\r";
  std::string copy;
  while (!data.empty()) {
    const std::size_t stop = data.find_first_of(stops);
    copy.append(data.substr(0, stop)).append("\r\n");
    if (stop == std::string_view::npos) break;
    const bool cr = data[stop] == '\r';
    data.remove_prefix(stop + 1);
    if (cr && !data.empty() && data.front() == '\n') data.remove_prefix(1);
  }
  return copy;
}

enum class LineEnd { none, lf, crLf };

/// The line end of a target's last line within the 4 KiB the program looks
/// back over; the byte before them still tells a CR before an LF.
LineEnd lastLineEndOf(std::string_view target) {
  constexpr std::size_t REACH = 4096;
  const std::size_t last = target.find_last_of("\r\n");
  if (last == std::string_view::npos || target.size() - last > REACH) return LineEnd::none;
  if (target[last] == '\r' || (last > 0 && target[last - 1] == '\r')) return LineEnd::crLf;
  return LineEnd::lf;
}

/// Every block a run may append to a file that held `kept`: one per file
/// the list could name, and the block without signature lines, each with
/// the line ends it would take there.
std::vector<std::string> possibleBlocks(const Files& before, std::string_view kept) {
  const LineEnd target = lastLineEndOf(kept);
  const auto ended = [target](std::string block, bool signatureInLf) {
    const bool lf = target == LineEnd::lf || (target == LineEnd::none && signatureInLf);
    return lf ? withLf(std::move(block)) : block;
  };
  std::vector<std::string> blocks{ended(blockOf(""), false)};
  for (const auto& [name, bytes] : before) {
    const std::string_view data = dataOf(bytes);
    blocks.push_back(ended(blockOf(copiedLines(data)), endsLinesInLf(data)));
  }
  return blocks;
}

/// One step of the user's script, taken whenever the input queue is empty.
class Script {
 public:
  Script(FuzzedDataProvider& input, MemoryConsole& console) : input_(input), console_(console) {}

  void next() {
    if (input_.remaining_bytes() == 0) {
      console_.pushInput(keyDown(ENTER, 0x1C));  // the script is over: finish the run
      return;
    }
    switch (input_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        console_.resize(input_.ConsumeIntegralInRange(1, 120),
                        input_.ConsumeIntegralInRange(1, 40));
        return;
      case 1:
        press(ENTER, 0x1C);
        return;
      case 2:
        press(BACKSPACE, 0x0E);
        return;
      case 3: {
        InputRecord record = keyEvent(input_.ConsumeBool(), input_.ConsumeIntegral<std::uint8_t>(),
                                      input_.ConsumeIntegral<std::uint8_t>(),
                                      input_.ConsumeIntegral<std::uint16_t>());
        if (input_.ConsumeIntegralInRange(0, 7) == 0)
          record.eventType = static_cast<InputEventType>(1U << input_.ConsumeIntegralInRange(1, 4));
        console_.pushInput(record);
        return;
      }
      default:
        press(input_.ConsumeIntegralInRange<std::uint8_t>(' ', '~'), 0x02);
    }
  }

 private:
  void press(std::uint8_t character, std::uint16_t scanCode) {
    pressKey(console_, character, scanCode);
  }

  FuzzedDataProvider& input_;
  MemoryConsole& console_;
};

Files filesOf(const MemoryFileSystem& files) {
  Files found;
  for (const std::string_view name : FILE_NAMES)
    if (files.isFile(name)) found.emplace(name, files.contents(name));
  return found;
}

bool isBeginningOf(std::string_view part, std::string_view whole) {
  return whole.substr(0, part.size()) == part;
}

/// Old bytes stay, and at most one file gains a block or a beginning of one.
void requireWholeBlocks(const Files& before, const Files& after, bool writesMayFail) {
  int grown = 0;
  for (const auto& [name, bytes] : after) {
    const auto old = before.find(name);
    const std::string_view kept = old == before.end() ? std::string_view() : old->second;
    require(isBeginningOf(kept, bytes));
    const std::string_view added = std::string_view(bytes).substr(kept.size());
    if (added.empty() && old != before.end()) continue;
    ++grown;
    bool fits = false;
    for (const std::string& block : possibleBlocks(before, kept))
      fits = fits || added == block || (writesMayFail && isBeginningOf(added, block));
    require(fits);
  }
  require(grown <= 1);
}

/// Each line "kestrune: " and plain bytes, ended by one LF.
void requireToldLines(std::string_view told) {
  constexpr std::string_view PREFIX = "kestrune: ";
  while (!told.empty()) {
    const std::size_t end = told.find('\n');
    require(end != std::string_view::npos);
    const std::string_view line = told.substr(0, end);
    require(line.substr(0, PREFIX.size()) == PREFIX);
    for (const char c : line) require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    told.remove_prefix(end + 1);
  }
}

void requireClosedDown(const MemoryConsole& console) {
  for (int y = 0; y < console.height(); ++y)
    for (int x = 0; x < console.width(); ++x)
      require(console.cell(x, y) == kestrune::platform::CharCell{' ', 0x07});
  require(console.cursor() == kestrune::platform::Coord{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  MemoryFileSystem files;
  if (input.ConsumeBool())
    files.addFile(kestrune::LIST_FILE_NAME,
                  input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 400)));
  for (std::size_t i = 1; i < FILE_NAMES.size(); ++i)
    if (input.ConsumeBool())
      files.addFile(FILE_NAMES[i],
                    input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 300)));
  const std::string_view target =
      TARGET_NAMES[input.ConsumeIntegralInRange<std::size_t>(0, TARGET_NAMES.size() - 1)];
  const bool writesMayFail = input.ConsumeIntegralInRange(0, 3) == 0;
  if (writesMayFail) files.setFreeSpace(input.ConsumeIntegralInRange<std::uint64_t>(0, 400));
  const Files before = filesOf(files);
  const std::size_t entriesBefore = files.entryCount();

  const bool posix = input.ConsumeBool();
  const int width = input.ConsumeIntegralInRange(1, 120);
  kestrune::testing::TestPlatform run(width, input.ConsumeIntegralInRange(1, 40), &files,
                                      posix ? std::string(target) : "k " + std::string(target),
                                      posix ? kestrune::platform::CommandLineStyle::posix
                                            : kestrune::platform::CommandLineStyle::windows);
  Script script(input, run.console);
  run.console.onInputIdle([&script] { script.next(); });

  const int exitCode = run.runToExit();
  require(exitCode == 0 || exitCode == kestrune::EXIT_NOT_APPENDED);
  requireToldLines(run.process.standardError);
  require(exitCode == 0 || !run.process.standardError.empty());

  const Files after = filesOf(files);
  requireWholeBlocks(before, after, writesMayFail);
  require(files.entryCount() <= entriesBefore + 1);
  require(files.openHandleCount() == 0);
  require(run.process.pauses == 0);  // no other program holds a file: nothing to wait for
  requireClosedDown(run.console);
  return 0;
}
