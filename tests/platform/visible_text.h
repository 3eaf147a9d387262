// What a terminal shows of the bytes sent to it, for tests of the renderer.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::platform {

/// The text of `bytes` with CSI control sequences and line ends removed.
inline std::string visibleText(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7E)) ++i;
      continue;
    }
    if (bytes[i] == '\r' || bytes[i] == '\n') continue;
    text.push_back(bytes[i]);
  }
  return text;
}

}  // namespace kestrune::platform
