#include "picker/signature_append.h"

#include <cassert>
#include <new>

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

void writeWatched(ChannelsContext& channels, AppendTrouble& trouble, std::string_view line) {
  keepFirst(channels, trouble.write, [&] { writeLine(channels, TARGET_CHANNEL, line); });
}

/// Copies the signature's lines. The end of the data is found by the
/// end-of-file test without a failure, and a line is read only when the test
/// found one. A failed read of a line loses the bytes it had taken; a failed
/// test, which takes none, leaves it open whether any line was left.
void copySignatureLines(ChannelsContext& channels, AppendTrouble& trouble) {
  const auto watch = [&](RunError& first, RunError code) {
    if (trouble.read == 0 && trouble.readEnd == 0 && trouble.signature.code == 0) first = code;
  };
  for (;;) {
    bool atEnd = true;
    watch(trouble.readEnd,
          failureOf(channels.failures, [&] { atEnd = atEndOfFile(channels, SIGNATURE_CHANNEL); }));
    if (atEnd) return;
    Text line;
    watch(trouble.read,
          failureOf(channels.failures, [&] { line = readLine(channels, SIGNATURE_CHANNEL); }));
    writeWatched(channels, trouble, line);
  }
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
  writeWatched(channels, trouble, SEPARATOR_LINE);
  copySignatureLines(channels, trouble);
  closeChannel(channels, SIGNATURE_CHANNEL);
  writeWatched(channels, trouble, BLANK_LINE);
  writeWatched(channels, trouble, TAGLINE);
  // A close that fails may have lost what the OS still held of the block.
  keepFirst(channels, trouble.close, [&] { closeChannel(channels, TARGET_CHANNEL); });
  tellTarget(report, target, trouble);
  tellSignature(report, signaturePath, selection, trouble);
  return trouble.target.code == 0 && trouble.signature.code == 0 && trouble.read == 0 &&
         trouble.readEnd == 0 && trouble.write == 0 && trouble.close == 0;
}

}  // namespace kestrune
