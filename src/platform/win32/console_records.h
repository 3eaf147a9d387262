// Windows only: the console's own records and the platform's records, one
// from the other.
#pragma once

#include "platform/console.h"
#include "platform/win32/windows_api.h"

namespace kestrune::platform::win32 {

/// The event as the program reads it. A key event keeps its key-down flag,
/// repeat count, virtual key and scan codes, 8-bit character and
/// control-key state; any other event keeps only its type.
InputRecord toInputRecord(const INPUT_RECORD& record);

/// The console cell of `cell`: its byte as the ANSI character (the upper
/// byte of the wide character zero) and its attribute.
CHAR_INFO toCharInfo(CharCell cell);

}  // namespace kestrune::platform::win32
