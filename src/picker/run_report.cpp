/*
 * Builds the user-facing failure text of a run and turns file failures into plain words. RunReport
 * appends whole lines to one string and undoes a half-built line when memory runs out, so text()
 * holds only complete lines. openTelling runs openChannel under failureOf and pairs the recorded
 * RunError with the OS last-error value. openFailureWords and writeFailureWords then map that pair
 * to words, consulting the OS code only for permission refusals and the catch-all code.
 */
#include "picker/run_report.h"

#include <charconv>
#include <iterator>
#include <new>

#include "frame/run_error.h"
#include "textfile/channels_context.h"
#include "textfile/file_channels.h"

namespace kestrune {

namespace {

constexpr std::string_view PREFIX = "kestrune: ";

bool isControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes below 0x20 and DEL (0x7F) count as control bytes; bytes from 0x80 up pass through.
  return byte < 0x20 || byte == 0x7F;
}

/// "held by another program" or "not allowed": the OS refused the open for
/// one of the reasons it reports as a permission failure.
std::string_view refusalWords(std::uint32_t osError) {
  switch (osError) {
    case platform::os_error::SHARING_VIOLATION:
    case platform::os_error::LOCK_VIOLATION:
      return "held by another program";
    case platform::os_error::WRITE_PROTECT:
      return "on a write-protected disk";
    default:
      return "not allowed";
  }
}

/// The words for the catch-all code, from the OS error behind it.
std::string_view otherOsWords(std::uint32_t osError) {
  switch (osError) {
    case platform::os_error::FILENAME_EXCED_RANGE:
      return "name too long";
    case platform::os_error::INVALID_NAME:
      return "not a valid file name";
    default:
      return "could not be opened";
  }
}

}  // namespace

void RunReport::tell(std::string_view subject, std::string_view what, std::string_view outcome) {
  // The size before this line is kept so that on bad_alloc the string is cut back to it: earlier
  // lines stay and no partial line remains.
  const std::size_t before = text_.size();
  try {
    text_ += PREFIX;
    // Only the subject is filtered; what and outcome are appended unchanged.
    for (const char c : subject) text_ += isControlByte(c) ? '?' : c;
    text_ += ": ";
    text_ += what;
    text_ += outcome;
    text_ += '\n';
  } catch (const std::bad_alloc&) {
    text_.resize(before);
  }
}

void RunReport::tellPlain(std::initializer_list<std::string_view> parts) {
  const std::size_t before = text_.size();
  try {
    text_ += PREFIX;
    for (const std::string_view part : parts) text_ += part;
    text_ += '\n';
  } catch (const std::bad_alloc&) {
    text_.resize(before);
  }
}

NumberText::NumberText(std::int32_t number) {
  // An int32 takes at most 11 characters ("-2147483648"), which fits the 12-character buffer; the
  // length is taken from where to_chars stopped.
  const auto result = std::to_chars(std::begin(digits_), std::end(digits_), number);
  length_ = static_cast<std::size_t>(result.ptr - std::begin(digits_));
}

FileTrouble openTelling(ChannelsContext& channels, std::string_view name, std::int16_t number,
                        std::uint16_t mode, std::uint32_t recordLength) {
  const RunError code = failureOf(channels.failures,
                                  [&] { openChannel(channels, name, number, mode, recordLength); });
  if (code == 0) return {};
  // The last error is read straight after the open so that it reflects the open's last OS call.
  return {code, channels.fileSystem.getLastError()};
}

std::string_view openFailureWords(const FileTrouble& trouble) {
  switch (trouble.code) {
    case run_error::FILE_NOT_FOUND:
      return "no such file";
    case run_error::PATH_NOT_FOUND:
      return "no such folder";
    case run_error::PERMISSION_DENIED:
      // Permission failures are told apart by the OS error behind them.
      return refusalWords(trouble.osError);
    case run_error::BAD_FILE_MODE:
      return "not a disk file";
    case run_error::BAD_FILE_NAME:
      return "not a valid file name";
    case run_error::TOO_MANY_FILES:
      return "too many files open";
    case run_error::DISK_NOT_READY:
      return "disk not ready";
    case run_error::DISK_MEDIA_ERROR:
      return "disk error";
    case run_error::DISK_FULL:
      return "disk full";
    case run_error::OUT_OF_MEMORY:
      return "out of memory";
    case run_error::OTHER_OS_FAILURE:
      return otherOsWords(trouble.osError);
    default:
      return "could not be opened";
  }
}

std::string_view writeFailureWords(RunError code) {
  return code == run_error::DISK_FULL ? "disk full" : "could not be written";
}

}  // namespace kestrune
