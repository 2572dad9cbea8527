#pragma once

#include <functional>

namespace vellacor {
struct App;
}

namespace vellacor::widget {

// Window and event work belongs to the main thread. `run_on_main` runs the task at once
// when called there and posts it otherwise. `ask_main` also waits for the task's answer, and
// answers false when the main loop did not run it within a few seconds.
void run_on_main(App& app, std::function<void()> task);
bool ask_main(App& app, std::function<bool()> task);

}  // namespace vellacor::widget
