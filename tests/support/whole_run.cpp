#include "support/whole_run.h"

#include "frame/start_up.h"

namespace kestrune::testing {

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
