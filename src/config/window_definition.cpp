/*
 * Holds the main window's settings in one constant that callers share by reference.
 */
#include "config/window_definition.hpp"

#include "config/identity.hpp"

namespace vellacor::config {

const WindowDefinition& main_window() {
  // Static, so the returned reference stays valid after the call. The label must stay equal to the
  // window name in the companion permission set, or the page loses its grants.
  static constexpr WindowDefinition kMain{
      .label = "main",
      .page = "index.html",
      .title = kProductName,
      .width = 1180,
      .height = 780,
      .min_width = 760,
      .min_height = 540,
      .centered = true,
      .resizable = true,
      .closable = true,
      .maximized = false,
      .fullscreen = false,
      .visible = true,
      .focus_on_show = true,
      .focusable = true,
      .decorations = true,
      .transparent = true,
      .always_on_top = false,
      .always_on_bottom = false,
      .on_all_workspaces = false,
      .skip_taskbar = false,
  };
  return kMain;
}

}  // namespace vellacor::config
