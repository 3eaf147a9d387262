#include "frame/start_up.h"
#include "platform/native.h"

int main(int argc, char** argv) {
  const auto native = kestrune::platform::openNativePlatform(argc, argv);
  kestrune::startUp(native->services());
}
