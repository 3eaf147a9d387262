// Cutting comma-separated fields out of a reply.
#pragma once

#include <string_view>

#include "frame/basic_types.h"

namespace kestrune {

/// Field `fieldNumber` (counted from 1) of `text`. Blanks before a field are
/// skipped; a field that starts with a double quote runs to the next double
/// quote (or the end) untrimmed, commas included; any other field runs to the
/// next comma and loses its trailing blanks. A field number below 1 or beyond
/// the last field gives the empty text.
Text commaField(std::string_view text, int fieldNumber);

/// The first field of `text`: commaField(text, 1).
Text firstField(std::string_view text);

}  // namespace kestrune
