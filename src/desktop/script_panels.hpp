#pragma once

#include <string>

namespace vellacor {
struct App;
}

// The page's alert and confirm, answered with native panels whose buttons carry the
// labels the page sent with its menu labels.
namespace vellacor::desktop {

// One button: the OK label.
void run_alert(App& app, const std::string& message);
// OK and Cancel, in this order; true when OK was chosen (also with the Return key).
bool run_confirm(App& app, const std::string& message);

}  // namespace vellacor::desktop
