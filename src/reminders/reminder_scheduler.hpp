#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>

namespace vellacor {
struct App;
}

namespace vellacor::reminders {

inline constexpr std::chrono::milliseconds kPassPause{5'000};
inline constexpr std::size_t kRemindersPerPass = 10;
inline constexpr std::uint64_t kShowLimit = 86'400'000;   // ms late after which nothing shows
inline constexpr std::uint64_t kSaveErrorPause = 60'000;  // ms between save-error events

inline constexpr char kReminderErrorEvent[] = "desktop-reminder-error";
inline constexpr char kSaveError[] = "Reminder delivery could not be saved.";
inline constexpr char kDisplayError[] =
    "macOS could not display a reminder. Allow Vellacor in System Settings › Notifications.";

// The time source of the reminder thread; tests pass their own.
struct SchedulerClock {
  std::function<std::uint64_t()> now_ms;
  // Waits `pause`; answers false, early, once `stop` is requested.
  std::function<bool(std::chrono::milliseconds pause, std::stop_token stop)> sleep;
};
SchedulerClock system_scheduler_clock();

// Delivers due reminders of the store in `ReminderAccess`, one pass at a time. A pass takes
// at most 10 due reminders in time order; each is recorded as delivered and saved before
// it is handed to the notification service, so none is ever shown twice.
class ReminderDelivery {
 public:
  ReminderDelivery(App& app, std::function<std::uint64_t()> now_ms);
  void run_pass();

 private:
  void send_error(const char* text);

  App& app_;
  std::function<std::uint64_t()> now_ms_;
  std::uint64_t last_save_error_ = 0;  // ms; when the save-error event was last sent
};

// The reminder thread, started by the setup step: a delivery pass every 5 seconds, the
// first one 5 seconds after the start, whether or not a window is shown. It runs for the
// life of the program; destroying this object stops and joins it.
class ReminderScheduler {
 public:
  explicit ReminderScheduler(App& app, SchedulerClock clock = system_scheduler_clock());

 private:
  std::jthread thread_;
};

}  // namespace vellacor::reminders
