// Whole runs with one failure each, at every place a run reaches: every
// allocation in turn, the N-th call of each kind of file call with each
// error an OS can give there, and the N-th look at the keyboard, taking of
// a key, drawing call and query of the screen. The terminal grows during the
// run, so a failed allocation of the larger screen is among them. Every run must end with its exit
// code, leave the old bytes of every file as they were, grow only the target and only by what the
// file rules give, leave the screen blank and no file open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "failing_allocator.h"
#include "frame/run_error.h"
#include "frame/start_up.h"
#include "picker/signature_append.h"
#include "platform/services.h"
#include "support/test_contexts.h"
#include "support/test_keys.h"
#include "support/test_process.h"
#include "support/whole_run.h"
#include "sweep_platform.h"
#include "textfile/file_channels.h"

namespace kestrune {
namespace {

using testing::ConsoleCall;
using testing::DrawCall;
using testing::FileCall;
using testing::FileFault;

// Names, lines and the reply's first field longer than a short string keeps
// in place, and files longer than one read, so every text a run makes costs
// an allocation and every file takes several reads.
constexpr std::string_view TARGET = "letters/target-of-the-message.txt";
constexpr std::string_view OLD_TARGET = "Dear all,\r\nthe old text of the message.\r\n";
constexpr std::string_view LIST =
    "0000000000000000002\r\n"
    "The first signature, the one for work\r\nsignatures/first-signature.sig\r\n"
    "The second signature, the one for friends\r\nsignatures/second-signature.sig\r\n";
constexpr std::string_view FIRST_SIGNATURE = "Kind regards from the office\r\nThe company\r\n";
constexpr std::string_view OTHER_FILE = "notes/left-alone.txt";
constexpr std::uint32_t NOT_READY = platform::os_error::NOT_READY;
constexpr std::string_view KEYS = "\r000000000000000000002, and words after the comma\r";

std::string secondSignature() {
  return "Best wishes from the second signature\r\n\r\n" + std::string(150, 'w') +
         "\r\nThe last line has no line end";
}

std::vector<std::string> linesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    lines.emplace_back(bytes.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return lines;
}

/// One run's whole world: in-memory files and console behind the faulting
/// ones, the keys typed ahead, the command line naming the target.
class World {
 public:
  World() {
    files_.addFile(TARGET, OLD_TARGET);
    files_.addFile("kest.cfg", LIST);
    files_.addFile("signatures/first-signature.sig", FIRST_SIGNATURE);
    files_.addFile("signatures/second-signature.sig", secondSignature());
    files_.addFile(OTHER_FILE, "not to be touched\r\n");
    testing::typeText(console_, std::string(KEYS));
    console_.onInputIdle([] { throw testing::KeysExhausted{}; });
    // The terminal grows while the opening screen shows.
    faultConsole_.resizeAtFirstLook({100, 40});
    // The real process writes the told lines out without allocating: room
    // for them beforehand keeps their copy here out of the run's count.
    process_.standardError.reserve(4096);
  }

  /// Runs the program with the `failAllocation`-th allocation failing (0:
  /// none), start-up to exit. Returns the exit code; what the run told is
  /// in `process_.standardError`, an exception that left the run is
  /// described in `escaped`.
  int run(std::uint64_t failAllocation = 0) {
    platform::Services services{faultConsole_, faultFiles_, process_,
                                "kestrune " + std::string(TARGET)};
    int exitCode = -1;
    testing::armAllocations(failAllocation);
    try {
      startUp(services);
    } catch (const testing::ProcessExited& exited) {
      exitCode = exited.exitCode;
    } catch (const std::bad_alloc&) {
      escaped = "std::bad_alloc";
    } catch (const testing::KeysExhausted&) {
      escaped = "a look for more keys than were typed";
    }
    allocations = testing::disarmAllocations();
    return exitCode;
  }

  platform::MemoryFileSystem files_;
  testing::SweepFileSystem faultFiles_{files_};
  platform::MemoryConsole console_{80, 25};
  testing::SweepConsole faultConsole_{console_};
  testing::TestProcess process_;
  std::string escaped;
  std::uint64_t allocations = 0;
};

/// What a faulty run may have appended to the target.
enum class Expect {
  same,        ///< exactly what a run without the fault appends
  writes,      ///< the writes of a run without the fault, one of them changed
  lineRules,   ///< nothing, or a block whose lines are what is left of signature lines
  wholeLines,  ///< nothing, or a block whose lines are whole signature lines or empty
};

struct Fault {
  std::string what;
  Expect expect = Expect::same;
  std::uint32_t osError = 0;  ///< of a failing file call, 0 for none
  /// What the run tells without this fault, when it tells something: the
  /// run with it may tell other words, but only whole lines, and no more.
  std::string toldWithout = {};
};

/// Whether `told` is whole report lines ("kestrune: ", words, LF), no more
/// of them than `without` holds: a line there was no memory for is left
/// out, never cut short.
bool isWholeLinesOf(std::string_view told, std::string_view without) {
  if (!told.empty() && told.back() != '\n') return false;
  std::istringstream lines{std::string(told)};
  std::string line;
  std::size_t count = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("kestrune: ", 0) != 0 || line.size() == 10) return false;
    ++count;
  }
  return count <= static_cast<std::size_t>(std::count(without.begin(), without.end(), '\n'));
}

class FaultSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    World clean;
    ASSERT_EQ(clean.run(), 0) << clean.escaped;
    cleanTarget_ = clean.files_.contents(TARGET);
    ASSERT_EQ(cleanTarget_, std::string(OLD_TARGET) + testing::blockOf(secondSignature() + "\r\n"));
    cleanWrites_ = clean.faultFiles_.writes();
    cleanDraws_ = clean.faultConsole_.draws();
    // The final clear reads the screen's size just before its fills.
    for (std::size_t i = cleanDraws_.size(); i-- > 0;)
      if (cleanDraws_[i] == DrawCall::fillCharacters) {
        finalClearQuery_ = clean.faultConsole_.queriesBeforeDraws()[i];
        break;
      }
    for (int call = 0; call < static_cast<int>(FileCall::count); ++call)
      fileCalls_[static_cast<std::size_t>(call)] = clean.faultFiles_.calls(FileCall(call));
    for (int call = 0; call < static_cast<int>(ConsoleCall::count); ++call)
      consoleCalls_[static_cast<std::size_t>(call)] = clean.faultConsole_.calls(ConsoleCall(call));
    allocations_ = clean.allocations;
    const std::string second = secondSignature();
    for (const std::string_view signature : {FIRST_SIGNATURE, std::string_view(second)})
      for (const std::string& line : linesOf(signature)) signatureLines_.push_back(line);
  }

  int fileCalls(FileCall call) const { return fileCalls_[static_cast<std::size_t>(call)]; }
  int consoleCalls(ConsoleCall call) const { return consoleCalls_[static_cast<std::size_t>(call)]; }

  /// Checks one finished run; a broken one is reported and counted.
  void judge(World& world, int exitCode, const Fault& fault, std::string expectedWrites = {}) {
    ++runs_;
    const std::string broken = whatIsBroken(world, exitCode, fault, expectedWrites);
    if (broken.empty()) return;
    ++broken_;
    ADD_FAILURE() << fault.what << ": " << broken;
  }

  std::string whatIsBroken(World& world, int exitCode, const Fault& fault,
                           const std::string& expectedWrites) {
    if (!world.escaped.empty()) return world.escaped + " left the run";
    const bool fatal = fault.osError != 0 && mapOsError(fault.osError) >= FATAL_FROM;
    if (exitCode != 0 && exitCode != EXIT_NOT_APPENDED && !(fatal && exitCode == EXIT_FATAL))
      return "exit code " + std::to_string(exitCode);
    if (const std::string changed = changedFile(world.files_); !changed.empty())
      return changed + " changed";
    const std::string target = world.files_.contents(TARGET);
    if (target.compare(0, OLD_TARGET.size(), OLD_TARGET) != 0) return "old target bytes changed";
    const std::string appended = target.substr(OLD_TARGET.size());
    if (exitCode == EXIT_FATAL) {
      // Everything up to the fatal failure went as without it.
      const std::string cleanAppended = cleanTarget_.substr(OLD_TARGET.size());
      if (cleanAppended.compare(0, appended.size(), appended) != 0)
        return "the target holds more than a run without the failure wrote";
      return {};
    }
    if (const std::string wrong = wrongAppend(appended, fault, expectedWrites); !wrong.empty())
      return wrong;
    // Exit code 0 says the chosen block was appended whole, or none was
    // chosen (a lost key may change the reply).
    if (exitCode == 0 && !appended.empty() &&
        cleanTarget_.compare(OLD_TARGET.size(), std::string::npos, appended) != 0)
      return "exit code 0, but the block differs from a run without the failure";
    if (world.files_.openHandleCount() != 0) return "a file is still open";
    if (!fault.toldWithout.empty() &&
        !isWholeLinesOf(world.process_.standardError, fault.toldWithout))
      return "told \"" + world.process_.standardError + "\"";
    return screenLeftOver(world);
  }

  std::string wrongAppend(const std::string& appended, const Fault& fault,
                          const std::string& expectedWrites) const {
    switch (fault.expect) {
      case Expect::same:
        if (OLD_TARGET.size() + appended.size() != cleanTarget_.size() ||
            cleanTarget_.compare(OLD_TARGET.size(), std::string::npos, appended) != 0)
          return "the target differs from a run without the failure";
        return {};
      case Expect::writes:
        if (appended != expectedWrites) return "the target holds other bytes than were written";
        return {};
      case Expect::lineRules:
        return followsLineRules(appended, true) ? "" : "the target grew by bytes no rule gives";
      case Expect::wholeLines:
        return followsLineRules(appended, false) ? "" : "the target holds part of a line";
    }
    return {};
  }

  /// Nothing at all, or the separator, signature lines (or what is left of
  /// them, when `rests` allows it), the blank line and the tagline.
  bool followsLineRules(const std::string& appended, bool rests) const {
    if (appended.empty()) return true;
    const std::vector<std::string> lines = linesOf(appended);
    if (appended.size() < 2 || appended.substr(appended.size() - 2) != "\r\n") return false;
    if (lines.size() < 3 || lines.front() != SEPARATOR_LINE) return false;
    if (lines[lines.size() - 2] != BLANK_LINE || lines.back() != TAGLINE) return false;
    for (std::size_t i = 1; i + 2 < lines.size(); ++i)
      if (!isLeftOfASignatureLine(lines[i], rests)) return false;
    return true;
  }

  bool isLeftOfASignatureLine(const std::string& line, bool rests) const {
    if (line.empty()) return true;
    for (const std::string& whole : signatureLines_)
      if (!rests && whole == line) return true;
    if (!rests) return false;
    for (const std::string& whole : signatureLines_)
      if (whole.size() >= line.size() &&
          whole.compare(whole.size() - line.size(), line.size(), line) == 0)
        return true;
    return false;
  }

  static std::string changedFile(const platform::MemoryFileSystem& files) {
    if (files.entryCount() != 8) return "the set of files";
    if (files.contents("kest.cfg") != LIST) return "kest.cfg";
    if (files.contents("signatures/first-signature.sig") != FIRST_SIGNATURE)
      return "the first signature";
    if (files.contents("signatures/second-signature.sig") != secondSignature())
      return "the second signature";
    if (files.contents(OTHER_FILE) != "not to be touched\r\n") return "an unrelated file";
    return {};
  }

  /// Empty when every cell is blank in light grey on black. A lost fill of
  /// the final clear can only leave the half it would have set; a lost query
  /// of its size leaves the screen as it was, as a console would.
  std::string screenLeftOver(World& world) const {
    const DrawCall lost = lostDraw_;
    if (finalClearLost_) return {};
    for (int y = 0; y < world.console_.height(); ++y)
      for (int x = 0; x < world.console_.width(); ++x) {
        const platform::CharCell cell = world.console_.cell(x, y);
        if (cell.character != ' ' && lost != DrawCall::fillCharacters)
          return "the screen is not blank";
        if (cell.attributes != 0x07 && lost != DrawCall::fillAttributes)
          return "the screen is not light grey on black";
      }
    return {};
  }

  /// Whether drawing call `nth` is one of the final clear's fills, the last
  /// of its kind in the run.
  DrawCall finalFillAt(int nth) const {
    const DrawCall kind = cleanDraws_[static_cast<std::size_t>(nth - 1)];
    if (kind != DrawCall::fillCharacters && kind != DrawCall::fillAttributes)
      return DrawCall::cursorShape;
    for (std::size_t i = static_cast<std::size_t>(nth); i < cleanDraws_.size(); ++i)
      if (cleanDraws_[i] == kind) return DrawCall::cursorShape;
    return kind;
  }

  std::string writesWith(int nth, FileFault fault) const {
    std::string bytes;
    for (std::size_t i = 0; i < cleanWrites_.size(); ++i) {
      if (static_cast<int>(i) + 1 != nth) {
        bytes += cleanWrites_[i];
      } else if (fault == FileFault::shortCount) {
        bytes += cleanWrites_[i].substr(0, cleanWrites_[i].size() / 2);
      }
    }
    return bytes;
  }

  void sweepFileCall(FileCall call, const char* name, FileFault fault,
                     std::vector<std::uint32_t> errors, Expect expect) {
    if (fault != FileFault::error) errors = {0};
    for (int nth = 1; nth <= fileCalls(call); ++nth)
      for (const std::uint32_t error : errors) {
        World world;
        testing::injectFileFault(world.faultFiles_, call, nth, fault, error);
        const int exitCode = world.run();
        std::ostringstream what;
        what << name << " call " << nth << " failing";
        if (error != 0) what << " with OS error " << error;
        Fault described{what.str(), expect, error};
        judge(world, exitCode, described, writesWith(nth, fault));
        ++fileRuns_;
      }
  }

  std::string cleanTarget_;
  std::vector<std::string> cleanWrites_;
  std::vector<DrawCall> cleanDraws_;
  std::array<int, static_cast<std::size_t>(FileCall::count)> fileCalls_{};
  std::array<int, static_cast<std::size_t>(ConsoleCall::count)> consoleCalls_{};
  std::uint64_t allocations_ = 0;
  std::uint64_t tellingAllocations_ = 0;
  std::vector<std::string> signatureLines_;
  DrawCall lostDraw_ = DrawCall::cursorShape;
  int finalClearQuery_ = 0;
  bool finalClearLost_ = false;
  int runs_ = 0;
  int fileRuns_ = 0;
  int broken_ = 0;
};

TEST_F(FaultSweep, EveryRunWithOneFailureEndsAsTheRulesSay) {
  // Each allocation of the run in turn.
  ASSERT_GT(allocations_, 0U);
  for (std::uint64_t nth = 1; nth <= allocations_; ++nth) {
    World world;
    const int exitCode = world.run(nth);
    judge(world, exitCode, {"allocation " + std::to_string(nth) + " failing", Expect::wholeLines});
    if (!testing::allocationFailed()) ADD_FAILURE() << "allocation " << nth << " never came";
  }
  // Each allocation in turn again, the list file's open failing as well:
  // that run has lines to tell, and a line there is no memory for is left
  // out whole.
  World telling;
  testing::injectFileFault(telling.faultFiles_, FileCall::create, 1, FileFault::error, NOT_READY);
  ASSERT_EQ(telling.run(), EXIT_NOT_APPENDED) << telling.escaped;
  const std::string told = telling.process_.standardError;
  ASSERT_EQ(told,
            "kestrune: kest.cfg: disk not ready; the menu is empty\n"
            "kestrune: the menu has no entry 2; nothing was appended\n");
  tellingAllocations_ = telling.allocations;
  for (std::uint64_t nth = 1; nth <= tellingAllocations_; ++nth) {
    World world;
    testing::injectFileFault(world.faultFiles_, FileCall::create, 1, FileFault::error, NOT_READY);
    const int exitCode = world.run(nth);
    judge(world, exitCode,
          {"allocation " + std::to_string(nth) + " failing after the list's open failed",
           Expect::wholeLines, NOT_READY, told});
  }

  // The errors each call can meet on some OS, the fatal ones included.
  sweepFileCall(FileCall::create, "open", FileFault::error,
                {1, 2, 3, 4, 5, 8, 9, 19, 21, 23, 32, 112, 123, 206}, Expect::lineRules);
  sweepFileCall(FileCall::fileType, "file type", FileFault::error, {1, 6}, Expect::lineRules);
  sweepFileCall(FileCall::seek, "seek", FileFault::error, {1, 6, 9, 87, 131}, Expect::lineRules);
  sweepFileCall(FileCall::read, "read", FileFault::error, {1, 5, 6, 8, 9, 38}, Expect::lineRules);
  sweepFileCall(FileCall::write, "write", FileFault::error, {1, 5, 6, 9, 19, 39, 112},
                Expect::writes);
  sweepFileCall(FileCall::close, "close", FileFault::error, {1, 6, 9}, Expect::same);
  // Calls cut short, as by a signal, must be carried on, not taken for the end.
  sweepFileCall(FileCall::read, "read", FileFault::shortCount, {}, Expect::same);
  sweepFileCall(FileCall::write, "write", FileFault::shortCount, {}, Expect::writes);
  // Another program holding a file for a moment is waited for; one holding
  // it for good makes that open fail.
  sweepFileCall(FileCall::lock, "lock held for a moment at open", FileFault::heldMoment, {},
                Expect::same);
  sweepFileCall(FileCall::lock, "lock held for good from open", FileFault::heldForGood, {},
                Expect::lineRules);

  // A look at the keyboard that cannot read it is looked again.
  for (int nth = 1; nth <= consoleCalls(ConsoleCall::look); ++nth) {
    World world;
    world.faultConsole_.inject(ConsoleCall::look, nth);
    const int exitCode = world.run();
    judge(world, exitCode, {"keyboard look " + std::to_string(nth) + " failing", Expect::same});
  }
  // A key that could not be taken is met again.
  for (int nth = 1; nth <= consoleCalls(ConsoleCall::take); ++nth) {
    World world;
    world.faultConsole_.inject(ConsoleCall::take, nth);
    const int exitCode = world.run();
    judge(world, exitCode,
          {"taking key event " + std::to_string(nth) + " failing", Expect::lineRules});
  }
  // A query of the screen that reports nothing changes no file.
  for (int nth = 1; nth <= consoleCalls(ConsoleCall::query); ++nth) {
    World world;
    world.faultConsole_.inject(ConsoleCall::query, nth);
    finalClearLost_ = nth == finalClearQuery_;
    const int exitCode = world.run();
    judge(world, exitCode, {"screen query " + std::to_string(nth) + " failing", Expect::same});
    finalClearLost_ = false;
  }
  // A drawing call that draws nothing changes no file.
  for (int nth = 1; nth <= consoleCalls(ConsoleCall::draw); ++nth) {
    World world;
    world.faultConsole_.inject(ConsoleCall::draw, nth);
    lostDraw_ = finalFillAt(nth);
    const int exitCode = world.run();
    judge(world, exitCode, {"drawing call " + std::to_string(nth) + " failing", Expect::same});
    lostDraw_ = DrawCall::cursorShape;
  }

  std::cout << "allocation and fault sweep: " << runs_ << " runs, " << broken_ << " broken ("
            << allocations_ << " allocations, " << tellingAllocations_
            << " allocations after a failed open, " << fileRuns_ << " file call faults, "
            << runs_ - fileRuns_ - static_cast<int>(allocations_ + tellingAllocations_)
            << " keyboard and screen faults, the screen queries among them)\n";
  EXPECT_EQ(broken_, 0);
}

}  // namespace
}  // namespace kestrune
