#pragma once

#include "storage/access_lock.hpp"

namespace vellacor::reminders {

// Guards the reminder store: the page's reminder list with its delivery record, and the
// reminder file. Created once at start-up.
class ReminderAccess : public storage::AccessLock {};

}  // namespace vellacor::reminders
