#include "support/whole_run.h"

#include "frame/start_up.h"
#include "picker/signature_append.h"

namespace kestrune::testing {

std::string blockOf(std::string_view signatureLines) {
  std::string block;
  for (const std::string_view part :
       {SEPARATOR_LINE, std::string_view("\r\n"), signatureLines, BLANK_LINE,
        std::string_view("\r\n"), TAGLINE, std::string_view("\r\n")})
    block.append(part);
  return block;
}

std::string withLf(std::string bytes) {
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at))
    bytes.erase(at, 1);
  return bytes;
}

TestPlatform::TestPlatform(int width, int height, platform::FileSystem* files,
                           std::string commandLine, platform::CommandLineStyle style)
    : console(width, height),
      services{console, files ? *files : refusingFiles, process, std::move(commandLine), style},
      run(services) {
  endWhenKeysRunOut(console);
}

int TestPlatform::runToExit() {
  try {
    startUp(services);
  } catch (const ProcessExited& exited) {
    return exited.exitCode;
  }
}

}  // namespace kestrune::testing
