#include "picker/signature_append.h"

#include <cassert>
#include <new>
#include <optional>
#include <utility>

#include "frame/command_tail.h"
#include "picker/run_report.h"
#include "picker/signature_list.h"
#include "textfile/file_channels.h"
#include "textfile/sequential_read.h"
#include "textfile/sequential_write.h"

namespace kestrune {

namespace {

constexpr std::int16_t TARGET_CHANNEL = 1;
constexpr std::int16_t SIGNATURE_CHANNEL = 2;
constexpr std::uint32_t RECORD_LENGTH = 128;

// What each failure meant for the block.
constexpr std::string_view NOTHING_APPENDED = "; nothing was appended";
constexpr std::string_view WITHOUT_LINES = "; the block was appended without its lines";
constexpr std::string_view INCOMPLETE = "; the block is incomplete";
// After the failure no byte is known to be missing, and none known to be there.
constexpr std::string_view MAYBE_INCOMPLETE = "; the block may be incomplete";

/// The first failure of each kind that kept the block from the target whole.
struct AppendTrouble {
  FileTrouble target;
  FileTrouble signature;
  bool signatureIsTarget = false;
  RunError read = 0;     ///< a line was being read: its bytes are lost
  RunError readEnd = 0;  ///< a look for more lines failed: none or some may be lost
  RunError write = 0;
  RunError close = 0;  ///< every byte was handed to the OS; it may have lost some
};

/// Runs `step`, keeping in `first` the first failure it records when none
/// was kept before.
template <typename Step>
void keepFirst(ChannelsContext& channels, RunError& first, Step&& step) {
  const RunError code = failureOf(channels.failures, step);
  if (first == 0) first = code;
}

void writeWatched(ChannelsContext& channels, AppendTrouble& trouble, std::string_view line,
                  LineEnd end) {
  keepFirst(channels, trouble.write, [&] { writeLine(channels, TARGET_CHANNEL, line, end); });
}

/// The signature file's lines, one at a time. The first is read ahead: it
/// settles the file's line ends, which the block may need before its
/// separator. The end of the data is found by the end-of-file test without a
/// failure, and a line is read only when the test found one. A failed read
/// of a line loses the bytes it had taken; a failed test, which takes none,
/// leaves it open whether any line was left.
class SignatureLines {
 public:
  SignatureLines(ChannelsContext& channels, AppendTrouble& trouble)
      : channels_(channels), trouble_(trouble), first_(readNext()) {}
  /// How the file's lines end: an LF ends them too when the first line
  /// ends in a lone LF, as an editor on Linux writes them.
  LineEnds ends() const { return ends_; }
  /// The next line, or nothing at the end of the data.
  std::optional<Text> take() {
    if (first_) return std::exchange(first_, std::nullopt);
    return readNext();
  }

 private:
  std::optional<Text> readNext() {
    if (ended_) return std::nullopt;
    watch(trouble_.readEnd, failureOf(channels_.failures,
                                      [&] { ended_ = atEndOfFile(channels_, SIGNATURE_CHANNEL); }));
    if (ended_) return std::nullopt;
    Text line;
    watch(trouble_.read, failureOf(channels_.failures,
                                   [&] { line = readLine(channels_, SIGNATURE_CHANNEL, ends_); }));
    return line;
  }
  /// Keeps the first failure of the copy, in `first`.
  void watch(RunError& first, RunError code) {
    if (trouble_.read == 0 && trouble_.readEnd == 0 && trouble_.signature.code == 0) first = code;
  }

  ChannelsContext& channels_;
  AppendTrouble& trouble_;
  LineEnds ends_ = LineEnds::firstLineEndDecides;
  bool ended_ = false;
  std::optional<Text> first_;
};

/// The block's line end: the target's last one; for a target without one,
/// that of the signature file's first line; CR LF when neither has any.
LineEnd blockLineEnd(std::optional<LineEnd> target, LineEnds signature) {
  if (target) return *target;
  return signature == LineEnds::crOrLf ? LineEnd::lf : LineEnd::crLf;
}

/// Whether the signature file refused is the target this run holds open:
/// no other program is to blame then.
bool isTheTarget(ChannelsContext& channels, std::string_view signaturePath) {
  const FileChannel* target = findChannel(channels, TARGET_CHANNEL);
  if (target == nullptr) return false;
  try {
    const Text name(signaturePath);
    return callOs(channels,
                  [&](platform::FileSystem& files) {
                    return files.isSameFile(target->handle, name.c_str());
                  })
        .value;
  } catch (const std::bad_alloc&) {
    return false;  // then the words are those of any refusal
  }
}

void tellTarget(RunReport& report, std::string_view target, const AppendTrouble& trouble) {
  if (trouble.target.code != 0) {
    if (target.empty()) {
      report.tellPlain({"no target file named", NOTHING_APPENDED});
    } else {
      report.tell(target, openFailureWords(trouble.target), NOTHING_APPENDED);
    }
  } else if (trouble.write != 0) {
    report.tell(target, writeFailureWords(trouble.write), INCOMPLETE);
  } else if (trouble.close != 0) {
    report.tell(target, "could not be closed", MAYBE_INCOMPLETE);
  }
}

void tellSignature(RunReport& report, std::string_view path, std::int16_t selection,
                   const AppendTrouble& trouble) {
  // Without a target nothing was appended, which the target's line says.
  const std::string_view outcome = trouble.target.code == 0 ? WITHOUT_LINES : "";
  if (trouble.signature.code != 0) {
    if (path.empty()) {
      report.tellPlain(
          {"entry ", NumberText(selection).view(), " names no signature file", outcome});
    } else if (trouble.signatureIsTarget) {
      report.tell(path, "is the target file itself", outcome);
    } else {
      report.tell(path, openFailureWords(trouble.signature), outcome);
    }
  } else if (trouble.target.code != 0) {
    return;
  } else if (trouble.read != 0) {
    report.tell(path, "could not be read whole", INCOMPLETE);
  } else if (trouble.readEnd != 0) {
    report.tell(path, "could not be read to its end", MAYBE_INCOMPLETE);
  }
}

}  // namespace

void appendSignature(ChannelsContext& channels, const CommandLine& commandLine,
                     const SignatureTable& table, std::int16_t selection) {
  RunReport untold;
  appendSignature(channels, commandLine, table, selection, untold);
}

bool appendSignature(ChannelsContext& channels, const CommandLine& commandLine,
                     const SignatureTable& table, std::int16_t selection, RunReport& report) {
  assert(namesAnEntry(table, selection) && "the append needs an entry of the table");
  const Text target = targetPath(commandLine);
  const std::string_view signaturePath = table.paths[static_cast<std::size_t>(selection)];
  AppendTrouble trouble;
  trouble.target = openTelling(channels, target, TARGET_CHANNEL, MODE_APPEND, RECORD_LENGTH);
  trouble.signature =
      openTelling(channels, signaturePath, SIGNATURE_CHANNEL, MODE_INPUT, RECORD_LENGTH);
  if (trouble.signature.code == run_error::PERMISSION_DENIED)
    trouble.signatureIsTarget = isTheTarget(channels, signaturePath);
  SignatureLines lines(channels, trouble);
  const LineEnd end = blockLineEnd(lastLineEnd(channels, TARGET_CHANNEL), lines.ends());
  writeWatched(channels, trouble, SEPARATOR_LINE, end);
  while (const std::optional<Text> line = lines.take()) writeWatched(channels, trouble, *line, end);
  closeChannel(channels, SIGNATURE_CHANNEL);
  writeWatched(channels, trouble, BLANK_LINE, end);
  writeWatched(channels, trouble, TAGLINE, end);
  // A close that fails may have lost what the OS still held of the block.
  keepFirst(channels, trouble.close, [&] { closeChannel(channels, TARGET_CHANNEL); });
  tellTarget(report, target, trouble);
  tellSignature(report, signaturePath, selection, trouble);
  return trouble.target.code == 0 && trouble.signature.code == 0 && trouble.read == 0 &&
         trouble.readEnd == 0 && trouble.write == 0 && trouble.close == 0;
}

}  // namespace kestrune
