#pragma once

#include <span>

#include "app/result.hpp"
#include "config/window_definition.hpp"

namespace vellacor {
struct App;
}

// The main window: built from its definition labelled `main`, with the page's alert and
// confirm answered by native panels and its exports saved through a save panel.
namespace vellacor::desktop {

// Fails with "window not found" when no definition is labelled `main`, or with the
// shell's error when the window cannot be built.
Result<void> create_main_window(App& app, std::span<const config::WindowDefinition> windows);

// Shows or hides the main window's close, minimise and maximise buttons.
Result<void> set_window_buttons(App& app, bool visible);

}  // namespace vellacor::desktop
