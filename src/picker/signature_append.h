// Appending the signature block to the target file named on the command line.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrune {

struct ChannelsContext;
struct CommandLine;
struct SignatureTable;
class RunReport;

inline constexpr std::string_view SEPARATOR_LINE = "----";
inline constexpr std::string_view BLANK_LINE = " ";
inline constexpr std::string_view TAGLINE = "* Kestrune/Win32 v1.00 Alpha *";

/// Appends "----", the lines of entry `selection`'s signature file, " " and
/// the tagline to the target file `commandLine` names. Each line ends as the
/// target's last line does; in a target without a line end near its end, as
/// the signature file's first line does (a signature file whose first line
/// ends in a lone LF is read with LF line ends); otherwise in CR LF.
/// `selection` must name an entry of `table`. Failures are recorded by the file operations; the
/// block's other lines are still written.
void appendSignature(ChannelsContext& channels, const CommandLine& commandLine,
                     const SignatureTable& table, std::int16_t selection);

/// appendSignature, telling `report` what kept the block from the target
/// whole: the target or the signature file could not be opened, read or
/// written. True when the whole block was appended.
bool appendSignature(ChannelsContext& channels, const CommandLine& commandLine,
                     const SignatureTable& table, std::int16_t selection, RunReport& report);

}  // namespace kestrune
