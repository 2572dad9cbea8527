#pragma once

#include <filesystem>

#include "app/result.hpp"

// Starting the program at log-in, as an XDG autostart entry
// `$XDG_CONFIG_HOME/autostart/com.vellacor.desktop.desktop`. The entry starts the program
// with a marker argument, which tells a launch at log-in from any other launch.
namespace vellacor::desktop {

// Whether the entry is there and not switched off; "Startup setting could not be read."
// when it cannot be read.
Result<bool> get_autostart();
// Writes or removes the entry; "Startup setting could not be changed." on failure. An
// entry that starts another program is written anew. Calls run one at a time, so the entry
// always matches the last call that finished.
Result<void> set_autostart(bool enabled);
// The same for the program at `program`.
Result<void> set_autostart(bool enabled, const std::filesystem::path& program);
// The program's executable: this process's own when it is the program, otherwise the
// program beside it (the developer tool runs the program's commands);
// "Startup setting could not be changed." when there is none.
Result<std::filesystem::path> program_executable();
// Whether this process was started by the autostart entry.
bool launched_as_login_item();

// The entry's path, and its content for the program at `executable`.
std::filesystem::path autostart_path();
std::string autostart_entry(const std::filesystem::path& executable);

}  // namespace vellacor::desktop
