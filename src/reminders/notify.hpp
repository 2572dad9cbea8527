#pragma once

#include <string>

#include "app/result.hpp"
#include "shell/shell.hpp"

namespace vellacor::reminders {

// Checks a notification's text and hands it to the desktop's notification service through
// the shell: "Notification text is invalid." for a blank title, a title over 240 or a body
// over 1,000 characters; "The notification could not be displayed." when the hand-over
// fails. The same limits hold for stored reminders, so those always pass the check.
Result<void> notify(shell::Shell& shell, const std::string& title, const std::string& body);

}  // namespace vellacor::reminders
