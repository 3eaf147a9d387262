// The marker for a place no run can reach, shared by every layer.
#pragma once

#include <cassert>

/// Says that control cannot get here, as after a switch that names every
/// value of an enum class: a debug build stops there with `why`, a release
/// build leaves the path out. `why` is a string literal that says why it
/// cannot happen.
#define KESTRUNE_UNREACHABLE(why) (assert(false && why), __builtin_unreachable())
