#pragma once

#include <span>

#include "app/dispatcher.hpp"

namespace vellacor {

// Every command a page can call, by name. The one table of the program.
std::span<const Command> command_table();

}  // namespace vellacor
