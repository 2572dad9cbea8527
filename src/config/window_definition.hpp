#pragma once

#include <string_view>

namespace vellacor::config {

// How a window of the program is built. Sizes are logical pixels. Only settings that a
// GTK window and its web view can carry out are listed; everything else keeps the
// toolkit's default.
struct WindowDefinition {
  std::string_view label;  // how the shell and the permission sets find the window
  std::string_view page;   // the asset the window shows, relative to the asset root
  std::string_view title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool centered = false;
  bool resizable = true;
  bool closable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool focus_on_show = true;  // takes the focus when it is first shown
  bool focusable = true;
  bool decorations = true;
  bool transparent = false;  // the page is drawn over the shell's light or dark stand-in
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool on_all_workspaces = false;
  bool skip_taskbar = false;
};

// The main window, labelled "main"; the setup step creates it from this entry.
const WindowDefinition& main_window();

}  // namespace vellacor::config
