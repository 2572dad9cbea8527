/*
 * Turns away unsuitable text before the shell is called, and reduces a failure of the shell to one
 * fixed message.
 */
#include "reminders/notify.hpp"

#include "attachments/text_rules.hpp"

namespace vellacor::reminders {

Result<void> notify(shell::Shell& shell, const std::string& title, const std::string& body) {
  // A title of exactly 240 characters still passes.
  if (attachments::is_blank(title) || attachments::character_count(title) > 240 ||
      attachments::character_count(body) > 1'000) {
    return fail("Notification text is invalid.");
  }
  if (!shell.notify(title, body)) return fail("The notification could not be displayed.");
  return {};
}

}  // namespace vellacor::reminders
