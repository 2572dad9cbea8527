#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "reminders/reminder_access.hpp"
#include "reminders/reminder_store.hpp"

namespace vellacor::reminders {

// Body of the command `set_reminders`: sanitises the page's list, merges it with the store
// in memory (or, on the first call of a run, with the stored file), writes the file and
// then replaces the store in memory. `now` is in ms since the epoch. When the file is in
// place but its folder could not be flushed, the memory holds the new store too and the
// answer says so.
Result<void> set_reminders(ReminderAccess& access, std::string_view owner_id,
                           std::vector<Reminder> list, std::uint64_t now,
                           const storage::FileOps& ops = storage::system_file_ops());

inline Result<void> set_reminders(ReminderAccess& access, std::string_view owner_id,
                                  std::vector<Reminder> list) {
  return set_reminders(access, owner_id, std::move(list), system_now_ms());
}

}  // namespace vellacor::reminders
