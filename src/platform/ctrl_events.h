// The answer to a console control event, shared by the program and the
// console back end that registers the handler.
#pragma once

#include <cstdint>

namespace kestrune::platform {

/// True (handled) for Ctrl+C (0), Ctrl+Break (1) and close (2), so none of
/// them ends a run; false (passed on to the next handler) for every other
/// event, such as logoff (5) and shutdown (6).
inline constexpr bool isHandledControlEvent(std::uint32_t controlType) {
  return controlType <= 2;
}

}  // namespace kestrune::platform
