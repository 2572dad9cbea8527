/*
 * Periodically shows the reminders that have come due and records each one as delivered. A pass
 * first collects due reminders up to a limit, then saves each record before showing its
 * notification, so a reminder is not repeated if the program stops in between. The reminder lock
 * is held for the whole pass, including the calls to the shell.
 */
#include "reminders/reminder_scheduler.hpp"

#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/app.hpp"
#include "reminders/notify.hpp"
#include "reminders/reminder_store.hpp"
#include "storage/safe_file.hpp"

namespace vellacor::reminders {

SchedulerClock system_scheduler_clock() {
  return SchedulerClock{
      .now_ms = system_now_ms,
      .sleep =
          [](std::chrono::milliseconds pause, std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any woken;
            std::unique_lock lock(mutex);
            // The condition is never true, so the wait ends when the pause is over or a stop is
            // requested; a stop cuts the pause short.
            woken.wait_for(lock, stop, pause, [] { return false; });
            return !stop.stop_requested();
          },
  };
}

ReminderDelivery::ReminderDelivery(App& app, std::function<std::uint64_t()> now_ms)
    : app_(app), now_ms_(std::move(now_ms)) {}

void ReminderDelivery::send_error(const char* text) {
  app_.shell.emit(kReminderErrorEvent, nlohmann::json(text));
}

void ReminderDelivery::run_pass() {
  auto hold = app_.state.reminder_access.take();
  // Nothing to do while the lock is broken or no store has been set.
  if (!hold || !hold->store()) return;
  ReminderStore& store = *hold->store();
  const std::uint64_t now = now_ms_();

  std::vector<std::pair<Reminder, std::string>> due;  // with its delivery key
  for (const auto& reminder : store.reminders) {
    // Reminders beyond the limit are not recorded, so a later pass picks them up.
    if (due.size() == kRemindersPerPass) break;
    if (reminder.at > now) continue;
    std::string delivery_key = key(store.owner_id, reminder);
    if (!store.delivered.contains(delivery_key))
      due.emplace_back(reminder, std::move(delivery_key));
  }

  for (const auto& [reminder, delivery_key] : due) {
    store.delivered[delivery_key] = now;
    trim_deliveries(store.delivered, now);
    // A store renamed into place but not flushed keeps the record, as the file does.
    if (auto written = persist(store); !written && written.error() != storage::kNotFlushedToDisk) {
      // Without the saved record the reminder must count as undelivered, or later passes would
      // skip it unseen.
      store.delivered.erase(delivery_key);
      // The difference is unsigned: if the clock is set back from 5000 to 3000, it counts as 0
      // instead of wrapping to a huge value, and no error is sent.
      const std::uint64_t since = now > last_save_error_ ? now - last_save_error_ : 0;
      if (since > kSaveErrorPause) {
        send_error(kSaveError);
        last_save_error_ = now;
      }
      return;  // the rest stays due for the next pass
    }
    // Cannot wrap, since reminders later than this same time were left out above.
    if (now - reminder.at > kShowLimit) continue;  // recorded, too late to show
    // A failed display is reported but not retried, as the delivery is already recorded.
    if (!notify(app_.shell, reminder.title, reminder.body)) send_error(kDisplayError);
  }
}

ReminderScheduler::ReminderScheduler(App& app, SchedulerClock clock)
    : thread_([&app, clock = std::move(clock)](std::stop_token stop) {
        // Lives as long as the thread, so the time of the last save error carries over between
        // passes. The pause comes before the first pass too.
        ReminderDelivery delivery(app, clock.now_ms);
        while (clock.sleep(kPassPause, stop)) delivery.run_pass();
      }) {}

}  // namespace vellacor::reminders
