#pragma once

#include <span>

#include "app/dispatcher.hpp"

// The shell's operations that a page calls on its own window, and listening to events.
// They run on the main thread, on the window whose page made the call. Sizes given are
// logical pixels; positions given, and sizes and positions read, are physical pixels.
namespace vellacor::desktop {

std::span<const Command> window_operations();

}  // namespace vellacor::desktop
