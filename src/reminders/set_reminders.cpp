#include "reminders/set_reminders.hpp"

#include "storage/safe_file.hpp"

namespace vellacor::reminders {

Result<void> set_reminders(ReminderAccess& access, std::string_view owner_id,
                           std::vector<Reminder> list, std::uint64_t now,
                           const storage::FileOps& ops) {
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
  auto written = persist(next, ops);
  // A file renamed into place whose folder could not be flushed holds the new store: the
  // memory follows it, and the caller still hears that it may not be durable.
  if (!written && written.error() != storage::kNotFlushedToDisk) return fail(written.error());
  store = std::move(next);
  return written;
}

}  // namespace vellacor::reminders
