#pragma once

#include <filesystem>

#include "app/result.hpp"

namespace vellacor::storage {

// The per-user data folder that holds every file the native core keeps:
// `$XDG_DATA_HOME/com.vellacor.desktop`, or `~/.local/share/com.vellacor.desktop` when
// XDG_DATA_HOME is unset, empty or not absolute. The environment is read on every call, so
// a change takes effect at once; the folder is not created here.
Result<std::filesystem::path> app_directory();

}  // namespace vellacor::storage
