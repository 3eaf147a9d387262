#include "support/whole_run.h"

namespace kestrune::testing {

TestPlatform::TestPlatform(int width, int height, platform::FileSystem* files,
                           std::string commandLine, platform::CommandLineStyle style)
    : console(width, height),
      services{console, files ? *files : refusingFiles, process, std::move(commandLine), style},
      run(services) {
  endWhenKeysRunOut(console);
}

}  // namespace kestrune::testing
