// The answer to a console control event, shared by the program and the
// console back end that registers the handler.
#pragma once

#include <cstdint>

namespace kestrune::platform {

/// The Win32 control event codes, by name.
namespace control_event {
inline constexpr std::uint32_t CTRL_C = 0;
inline constexpr std::uint32_t CTRL_BREAK = 1;
inline constexpr std::uint32_t CLOSE = 2;
inline constexpr std::uint32_t LOGOFF = 5;
inline constexpr std::uint32_t SHUTDOWN = 6;
}  // namespace control_event

/// True (handled) for control_event::CTRL_C, CTRL_BREAK and CLOSE, so none
/// of them ends a run; false (passed on to the next handler) for every other
/// event, such as LOGOFF and SHUTDOWN.
inline constexpr bool isHandledControlEvent(std::uint32_t controlType) {
  return controlType <= control_event::CLOSE;
}

}  // namespace kestrune::platform
