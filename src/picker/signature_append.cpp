#include "picker/signature_append.h"

#include <cassert>
#include <string>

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

/// The first failure of each kind that kept the block from the target whole.
struct AppendTrouble {
  FileTrouble target;
  FileTrouble signature;
  bool signatureIsTarget = false;
  RunError read = 0;
  RunError write = 0;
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

void copySignatureLines(ChannelsContext& channels, AppendTrouble& trouble) {
  while (!atEndOfFile(channels, SIGNATURE_CHANNEL)) {
    Text line;
    const RunError read =
        failureOf(channels.failures, [&] { line = readLine(channels, SIGNATURE_CHANNEL); });
    // A read past the end is how a file on a device stops.
    if (trouble.read == 0 && read != run_error::INPUT_PAST_END) trouble.read = read;
    writeWatched(channels, trouble, line);
  }
}

/// Whether the signature file refused is the target this run holds open:
/// no other program is to blame then.
bool isTheTarget(ChannelsContext& channels, std::string_view signaturePath) {
  const FileChannel* target = findChannel(channels, TARGET_CHANNEL);
  if (target == nullptr) return false;
  const Text name(signaturePath);
  return callOs(channels, [&](platform::FileSystem& files) {
           return files.isSameFile(target->handle, name.c_str());
         }).value;
}

void tellTarget(RunReport& report, std::string_view target, const AppendTrouble& trouble) {
  if (trouble.target.code != 0) {
    if (target.empty()) {
      report.tell("no target file named; nothing was appended");
    } else {
      report.tell(target,
                  std::string(openFailureWords(trouble.target)) + "; nothing was appended");
    }
  } else if (trouble.write != 0) {
    report.tell(target, std::string(writeFailureWords(trouble.write)) + "; the block is incomplete");
  }
}

void tellSignature(RunReport& report, std::string_view path, std::int16_t selection,
                   const AppendTrouble& trouble) {
  // Without a target nothing was appended, which the target's line says.
  const std::string_view outcome =
      trouble.target.code == 0 ? "; the block was appended without its lines" : "";
  if (trouble.signature.code != 0) {
    if (path.empty()) {
      report.tell("entry " + std::to_string(selection) + " names no signature file" +
                  std::string(outcome));
    } else if (trouble.signatureIsTarget) {
      report.tell(path, "is the target file itself" + std::string(outcome));
    } else {
      report.tell(path, std::string(openFailureWords(trouble.signature)) + std::string(outcome));
    }
  } else if (trouble.read != 0 && trouble.target.code == 0) {
    report.tell(path, "could not be read whole; the block is incomplete");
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
  keepFirst(channels, trouble.write, [&] { closeChannel(channels, TARGET_CHANNEL); });
  tellTarget(report, target, trouble);
  tellSignature(report, signaturePath, selection, trouble);
  return trouble.target.code == 0 && trouble.signature.code == 0 && trouble.read == 0 &&
         trouble.write == 0;
}

}  // namespace kestrune
