// What went wrong in a run that the user can act on: one line per failure,
// told on standard error once the run has closed down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "frame/basic_types.h"

namespace kestrune {

struct ChannelsContext;

/// A failed file operation as the file layer left it: its RunError and the
/// OS error code behind it (0 when no OS call failed).
struct FileTrouble {
  RunError code = 0;
  std::uint32_t osError = 0;
};

/// The lines a run tells at its end, each "kestrune: ", what it is about,
/// ": ", what went wrong, and LF. Empty after a clean run. A line that
/// cannot be held for lack of memory is left out; the exit code still
/// tells the failure.
class RunReport {
 public:
  /// Adds the line "kestrune: `subject`: `what``outcome`". Control bytes
  /// in `subject` (a file name may hold any byte) show as '?', so every
  /// report stays one line and sends the terminal no command.
  void tell(std::string_view subject, std::string_view what, std::string_view outcome = {});
  /// Adds the line "kestrune: " and `parts` one after the other, for a
  /// failure that names no file.
  void tellPlain(std::initializer_list<std::string_view> parts);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

/// The decimal digits of `number`, for the lines that name an entry.
class NumberText {
 public:
  explicit NumberText(std::int32_t number);
  std::string_view view() const { return {digits_, length_}; }

 private:
  char digits_[12] = {};
  std::size_t length_ = 0;
};

/// openChannel, and how it failed: its RunError and the last-error value
/// its last OS call left (the failing one for every refusal the OS gave);
/// no trouble when the channel opened.
FileTrouble openTelling(ChannelsContext& channels, std::string_view name, std::int16_t number,
                        std::uint16_t mode, std::uint32_t recordLength);

/// The plain words for a failed open: "no such file", "no such folder",
/// "held by another program", "not allowed", "not a disk file", ...
std::string_view openFailureWords(const FileTrouble& trouble);

/// The plain words for a failed write: "disk full" or "could not be written".
std::string_view writeFailureWords(RunError code);

}  // namespace kestrune
