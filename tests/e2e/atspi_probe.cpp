// Reads and operates the dialogs of a running program through the accessibility bus, for
// the desktop tests:
//   atspi-probe APP dialog SECONDS   prints the shown alert as "message<TAB>button<TAB>...",
//                                    or "none" (status 1) when none shows within SECONDS
//   atspi-probe APP press LABEL      presses the button LABEL of the shown alert or chooser
//   atspi-probe APP save PATH        types PATH into the shown save chooser and saves
// APP is the program's name as the accessibility bus lists it.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The library returns a newly allocated string, freed here after copying. A failed call gives
// null, which becomes an empty name, and g_free accepts null.
std::string name_of(AtspiAccessible* node) {
  char* name = atspi_accessible_get_name(node, nullptr);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

// The state set belongs to the caller and is released here. A node whose states cannot be read
// counts as not shown.
bool showing(AtspiAccessible* node) {
  AtspiStateSet* states = atspi_accessible_get_state_set(node);
  bool shown = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
  if (states) g_object_unref(states);
  return shown;
}

// Visits `node` and its descendants depth first, stopping when `visit` answers true.
bool walk(AtspiAccessible* node, const std::function<bool(AtspiAccessible*)>& visit) {
  if (visit(node)) return true;
  int count = atspi_accessible_get_child_count(node, nullptr);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
    // The tree belongs to another process and can change between counting and fetching, so a child
    // may be gone by now.
    if (!child) continue;
    // The answer is kept until the child is released, so the reference is dropped whether or not
    // the walk stops. `visit` must therefore take its own reference if it wants to keep a node.
    bool stop = walk(child, visit);
    g_object_unref(child);
    if (stop) return true;
  }
  return false;
}

// The shown top-level window of `app` with one of the roles, or null.
AtspiAccessible* find_window(const std::string& app, std::vector<AtspiRole> roles) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  AtspiAccessible* found = nullptr;
  int apps = atspi_accessible_get_child_count(desktop, nullptr);
  for (int i = 0; i < apps && !found; ++i) {
    AtspiAccessible* program = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (!program) continue;
    // The search goes on after a program of this name without a matching window, so a second
    // instance with the same name is still looked at.
    if (name_of(program) == app) {
      int windows = atspi_accessible_get_child_count(program, nullptr);
      for (int w = 0; w < windows && !found; ++w) {
        AtspiAccessible* window = atspi_accessible_get_child_at_index(program, w, nullptr);
        if (!window) continue;
        AtspiRole role = atspi_accessible_get_role(window, nullptr);
        bool wanted = false;
        for (AtspiRole r : roles) wanted = wanted || r == role;
        if (wanted && showing(window)) {
          // The reference is kept for the window that is returned, and the caller then owns it;
          // each other window is released at once.
          found = window;
        } else {
          g_object_unref(window);
        }
      }
    }
    g_object_unref(program);
  }
  g_object_unref(desktop);
  return found;
}

// Looks every 100 ms until a window shows or the time is up, then answers null. The search comes
// before the deadline check, so even 0 seconds gives one look.
AtspiAccessible* wait_for(const std::string& app, std::vector<AtspiRole> roles, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (AtspiAccessible* window = find_window(app, roles)) return window;
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Presses the first shown button whose name equals `label` exactly. If its action fails, the
// visitor answers false and the walk goes on to later buttons, so true means that an action was
// carried out.
bool press(AtspiAccessible* window, const std::string& label) {
  return walk(window, [&](AtspiAccessible* node) {
    if (atspi_accessible_get_role(node, nullptr) != ATSPI_ROLE_PUSH_BUTTON) return false;
    if (name_of(node) != label || !showing(node)) return false;
    AtspiAction* action = atspi_accessible_get_action_iface(node);
    // Index 0 is the first action the button offers.
    bool done = action && atspi_action_do_action(action, 0, nullptr);
    if (action) g_object_unref(action);
    return done;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: atspi-probe APP dialog SECONDS | press LABEL | save PATH\n");
    return 2;
  }
  std::string app = argv[1], command = argv[2], argument = argv[3];
  // atspi_init answers 0 on success and 1 when it was already initialised, so only larger values
  // are errors.
  if (atspi_init() > 1) return 2;
  const std::vector<AtspiRole> dialogs = {ATSPI_ROLE_ALERT, ATSPI_ROLE_DIALOG,
                                          ATSPI_ROLE_FILE_CHOOSER};

  if (command == "dialog") {
    AtspiAccessible* window = wait_for(app, {ATSPI_ROLE_ALERT}, std::stod(argument));
    if (!window) {
      std::printf("none\n");
      return 1;
    }
    std::string message;
    std::vector<std::string> buttons;
    // The visitor never stops the walk, so all buttons are collected in tree order. The first
    // label with a non-empty name becomes the message, and later labels are ignored. An alert
    // "Delete?" with the buttons Cancel and OK prints the three texts on one line, separated by
    // tabs.
    walk(window, [&](AtspiAccessible* node) {
      AtspiRole role = atspi_accessible_get_role(node, nullptr);
      if (role == ATSPI_ROLE_LABEL && message.empty()) message = name_of(node);
      if (role == ATSPI_ROLE_PUSH_BUTTON) buttons.push_back(name_of(node));
      return false;
    });
    std::printf("%s", message.c_str());
    for (const auto& button : buttons) std::printf("\t%s", button.c_str());
    std::printf("\n");
    return 0;
  }
  if (command == "press") {
    AtspiAccessible* window = wait_for(app, dialogs, 10);
    // Status 1 covers both outcomes: no dialog within 10 seconds, or no button that could be
    // pressed.
    return window && press(window, argument) ? 0 : 1;
  }
  if (command == "save") {
    AtspiAccessible* window = wait_for(app, {ATSPI_ROLE_FILE_CHOOSER, ATSPI_ROLE_DIALOG}, 10);
    if (!window) {
      std::fprintf(stderr, "no save chooser showed\n");
      return 1;
    }
    // Takes the first shown text field that accepts the path. A field that cannot be edited makes
    // the visitor answer false, and the walk tries the next one.
    bool typed = walk(window, [&](AtspiAccessible* node) {
      if (atspi_accessible_get_role(node, nullptr) != ATSPI_ROLE_TEXT || !showing(node)) {
        return false;
      }
      AtspiEditableText* text = atspi_accessible_get_editable_text_iface(node);
      bool done = text && atspi_editable_text_set_text_contents(text, argument.c_str(), nullptr);
      if (text) g_object_unref(text);
      return done;
    });
    if (!typed) {
      std::fprintf(stderr, "the chooser has no name field\n");
      return 1;
    }
    // Gives the chooser, which runs in another process, time to react to the new text before its
    // button is pressed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The label is compared as exact text, so this works only where the chooser's button is named
    // "Save".
    return press(window, "Save") ? 0 : 1;
  }
  std::fprintf(stderr, "unknown command %s\n", command.c_str());
  return 2;
}
