#include "reminders/set_reminders.hpp"

namespace vellacor::reminders {

Result<void> set_reminders(ReminderAccess& access, std::string_view owner_id,
                           std::vector<Reminder> list, std::uint64_t now) {
  auto kept = sanitize_reminders(owner_id, std::move(list));
  if (!kept) return fail(kept.error());

  auto hold = access.take();
  if (!hold) return fail(hold.error());
  auto& store = hold->store();
  std::optional<ReminderStore> stored;
  if (!store) {
    // A stored file that cannot be used counts as none; the write below replaces it.
    if (auto loaded = load()) stored = std::move(*loaded);
  }
  ReminderStore next = next_store(store ? store : stored, owner_id, std::move(*kept), now);
  if (auto written = persist(next); !written) return fail(written.error());
  store = std::move(next);
  return {};
}

}  // namespace vellacor::reminders
