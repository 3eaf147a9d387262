#include <string_view>
#include <utility>

#include "frame/program_information.h"
#include "frame/start_up.h"
#include "platform/native.h"

int main(int argc, char** argv) {
  namespace platform = kestrune::platform;
  platform::NativeCommandLine commandLine = platform::nativeCommandLine(argc, argv);
  // The usage and the version need no console: they are told before it is set up.
  const std::string_view information =
      kestrune::informationAskedFor(commandLine.text, commandLine.style);
  if (!information.empty()) return kestrune::tellInformation(information);
  const auto native = platform::openNativePlatform(std::move(commandLine));
  kestrune::startUp(native->services());
}
