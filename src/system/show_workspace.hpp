#pragma once

namespace vellacor {
struct App;
}

namespace vellacor::system {

// Shows the main window, un-minimised and focused, when it exists; does nothing otherwise.
// Errors are ignored. Runs its window work on the main thread, whichever thread calls it.
void show_workspace(App& app);

}  // namespace vellacor::system
