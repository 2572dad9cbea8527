#pragma once

#include <optional>

#include "app/result.hpp"
#include "reminders/reminder_store.hpp"
#include "storage/access_lock.hpp"

namespace vellacor::reminders {

// The reminder store of the running program behind one lock: empty until the page's first
// `set_reminders`, then replaced whole by each later one, while the reminder thread changes
// only its delivery record. A holder that ends abnormally breaks the lock for good.
class ReminderAccess {
 public:
  // Proof of holding the lock, with the store it guards.
  class Hold {
   public:
    std::optional<ReminderStore>& store() { return *store_; }

   private:
    friend class ReminderAccess;
    Hold(storage::AccessLock::Hold hold, std::optional<ReminderStore>& store)
        : hold_(std::move(hold)), store_(&store) {}
    storage::AccessLock::Hold hold_;
    std::optional<ReminderStore>* store_;
  };

  // Waits for the lock; answers "Reminder lock failed." when it is broken.
  Result<Hold> take() {
    auto hold = lock_.take();
    if (!hold) return fail("Reminder lock failed.");
    return Hold(std::move(*hold), store_);
  }

 private:
  storage::AccessLock lock_;
  std::optional<ReminderStore> store_;
};

}  // namespace vellacor::reminders
