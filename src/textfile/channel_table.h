// The set of open file channels.
#pragma once

namespace kestrune {

struct ChannelTable {};

}  // namespace kestrune
