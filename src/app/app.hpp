#pragma once

#include <optional>

#include "config/backend_config.hpp"
#include "desktop/app_menu.hpp"
#include "desktop/dialog_buttons.hpp"
#include "oauth/oauth_access.hpp"
#include "reminders/reminder_access.hpp"
#include "shell/shell.hpp"
#include "snapshot/snapshot_access.hpp"
#include "speech/speech_state.hpp"
#include "storage/own_key_vault.hpp"
#include "storage/storage_access.hpp"
#include "system/quit_watch.hpp"
#include "system/tray.hpp"
#include "widget/widget_state.hpp"

namespace vellacor {

// The shared state objects, created once at start in this order (members are constructed
// in declaration order) and never replaced. Each is used only through its own locks or
// atomic counters.
struct AppState {
  snapshot::SnapshotAccess snapshot_access;
  storage::StorageAccess storage_access;
  reminders::ReminderAccess reminder_access;
  oauth::OAuthAccess oauth_access;
  speech::SpeechState speech_state;
  system::QuitWatch quit_watch;
  widget::WidgetState widget_state;

  // The hosted backend this installation is configured for, read once at start.
  config::BackendConfig backend;
  // Whether the user's own AI-provider key is stored, as the key commands last saw it.
  storage::OwnKeyPresence own_key_stored{false};
  // The labels of the page's alert and confirm panels.
  desktop::DialogButtons dialog_buttons;
  // Placed by the setup step once the menu bar and the tray menu exist; used on the main
  // thread only.
  std::optional<desktop::AppMenu> app_menu;
  std::optional<system::TrayMenu> tray_menu;
};

// The application handle given to command bodies and start-up steps.
struct App {
  shell::Shell& shell;
  AppState& state;
};

}  // namespace vellacor
