/*
 * Keeps the OK and Cancel labels as one pair under a mutex, so a reader never gets one new label
 * beside an old one.
 */
#include "desktop/dialog_buttons.hpp"

namespace vellacor::desktop {

std::pair<std::string, std::string> DialogButtons::get() const {
  std::lock_guard hold(lock_);
  return labels_.value_or(std::pair<std::string, std::string>("OK", "Cancel"));
}

void DialogButtons::set(std::string ok, std::string cancel) {
  std::lock_guard hold(lock_);
  labels_.emplace(std::move(ok), std::move(cancel));
}

}  // namespace vellacor::desktop
