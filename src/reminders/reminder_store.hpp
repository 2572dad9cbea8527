#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/result.hpp"
#include "storage/file_ops.hpp"

namespace vellacor::reminders {

// The page owns the reminder list and hands it over whole; the native side owns the record
// of deliveries. Both are kept in `reminders-v1.json` of the data folder.

inline constexpr char kReminderFile[] = "reminders-v1.json";
inline constexpr std::uint64_t kReminderFileLimit = 20'971'520;  // bytes, on reading
inline constexpr std::size_t kMaxReminders = 10'000;
inline constexpr std::size_t kMaxDeliveries = 30'000;
inline constexpr std::uint64_t kLatestAt = 4'102'444'800'000;    // 2100-01-01T00:00:00Z
inline constexpr std::uint64_t kOverdueGrace = 60'000;           // ms
inline constexpr std::uint64_t kDeliveryMemory = 2'592'000'000;  // 30 days, in ms

inline constexpr char kInvalidOwner[] = "Reminder owner is invalid.";

struct Reminder {
  std::string id;
  std::string title;
  std::string body;
  std::uint64_t at = 0;  // ms since the epoch

  bool operator==(const Reminder&) const = default;
};

// Delivery key -> when the reminder was delivered or recorded as delivered (ms).
using Deliveries = std::unordered_map<std::string, std::uint64_t>;

struct ReminderStore {
  std::uint8_t version = 1;
  std::string owner_id;
  std::vector<Reminder> reminders;  // ascending `at`; equal times in the page's order
  Deliveries delivered;
};

// The system clock in ms since the epoch, 0 before it.
std::uint64_t system_now_ms();

// Reads one reminder record: an object with `id`, `title`, `at` and an optional `body`, or
// the array of all four. Answers the JSON reader's reason when it cannot.
Result<Reminder> read_reminder(const nlohmann::json& record);
// `repeated` lists the members that the list's text gave twice, as paths within the list
// ({"3", "title"}); a reminder with one of its own members among them is refused, as the
// stored file's reader refuses it.
Result<std::vector<Reminder>> read_reminder_list(
    const nlohmann::json& list, std::span<const std::vector<std::string>> repeated = {});

// Keeps the reminders that satisfy every rule, in the given order, at most 10,000; the
// others are dropped silently. kInvalidOwner when the owner id breaks the identifier rule.
Result<std::vector<Reminder>> sanitize_reminders(std::string_view owner_id,
                                                 std::vector<Reminder> list);

// The delivery key: opaque_key of the owner id, the reminder id and `at` in decimal.
std::string key(std::string_view owner_id, const Reminder& reminder);

// Drops deliveries 30 days old or older, then the oldest until at most 30,000 remain.
void trim_deliveries(Deliveries& delivered, std::uint64_t now);

// Merges a sanitised list into the previous state. A reminder more than a minute overdue
// that the previous list did not hold is recorded as delivered and never shown.
ReminderStore next_store(const std::optional<ReminderStore>& previous, std::string_view owner_id,
                         std::vector<Reminder> list, std::uint64_t now);

// The stored state: nothing stored, the store, or why it cannot be used.
Result<std::optional<ReminderStore>> load();

// Replaces the stored file with `store`, compact, through the atomic write.
Result<void> persist(const ReminderStore& store,
                     const storage::FileOps& ops = storage::system_file_ops());

}  // namespace vellacor::reminders
