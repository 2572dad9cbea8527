/*
 * Turns the page's reminder list and the delivery record into one JSON file and back, and merges a
 * new list with the previous state. A list goes through `sanitize_reminders` before `next_store`
 * sorts it, records long-overdue newcomers as delivered and trims the record; `persist` then
 * writes the result. `load` goes the other way: a size-limited read, parsing, a check of structure
 * and version, and the same sanitising. The functions share no state in memory, so keeping the
 * current store is up to the caller.
 */
#include "reminders/reminder_store.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <unordered_set>

#include "attachments/identifiers.hpp"
#include "attachments/record_json.hpp"
#include "attachments/text_rules.hpp"
#include "storage/app_directory.hpp"
#include "storage/safe_file.hpp"

namespace vellacor::reminders {
namespace {

using attachments::Json;

constexpr std::size_t kMaxTitle = 240;  // characters
constexpr std::size_t kMaxBody = 1'000;

// Both length limits are inclusive, and only the title must hold something: an empty body passes.
// A time of 0 is refused, `kLatestAt` itself is accepted.
bool keeps(const Reminder& reminder) {
  return attachments::valid_identifier(reminder.id) && !attachments::is_blank(reminder.title) &&
         attachments::character_count(reminder.title) <= kMaxTitle &&
         attachments::character_count(reminder.body) <= kMaxBody && reminder.at >= 1 &&
         reminder.at <= kLatestAt;
}

// The stored file's reasons are for this module only: `set_reminders` treats every failed
// load as no previous store.
Result<ReminderStore> read_store(const Json& record) {
  constexpr char kDamaged[] = "Stored reminders are damaged.";
  // The answers come back in the order of the names given here, so the indexes 0 to 3 below must
  // change along with this list.
  auto members = attachments::record_members(
      record, "ReminderStore", {{"version"}, {"ownerId"}, {"reminders"}, {"delivered"}});
  if (!members) return fail(kDamaged);
  const Json& version = *(*members)[0];
  const Json& reminders = *(*members)[2];
  const Json& delivered = *(*members)[3];
  auto owner = attachments::text_value(*(*members)[1]);
  // The type test comes first because `get` throws on a value that is not a number. The bound
  // protects the cast to one byte below: 257 would otherwise become 1 and pass for the current
  // version. Versions such as 2 get through here and are refused by `load`.
  if (!attachments::is_natural(version) || version.get<std::uint64_t>() > 255 || !owner ||
      !reminders.is_array() || !delivered.is_object()) {
    return fail(kDamaged);
  }
  // One unreadable reminder makes the whole file damaged, whereas one that is readable but breaks
  // a rule is merely dropped later by `sanitize_reminders`.
  auto list = read_reminder_list(reminders);
  if (!list) return fail(kDamaged);

  ReminderStore store;
  store.version = static_cast<std::uint8_t>(version.get<std::uint64_t>());
  store.owner_id = std::move(*owner);
  store.reminders = std::move(*list);
  for (const auto& [key, time] : delivered.items()) {
    auto value = attachments::u64_value(time);
    if (!value) return fail(kDamaged);
    store.delivered.emplace(key, *value);
  }
  return store;
}

// The ordered JSON type keeps members in the order they are assigned. `dump` throws on text that
// is not valid UTF-8, which `persist` turns into an error.
std::string encode(const ReminderStore& store) {
  using Ordered = nlohmann::ordered_json;
  Ordered reminders = Ordered::array();
  for (const auto& reminder : store.reminders) {
    Ordered entry = Ordered::object();
    entry["id"] = reminder.id;
    entry["title"] = reminder.title;
    entry["body"] = reminder.body;
    entry["at"] = reminder.at;
    reminders.push_back(std::move(entry));
  }
  Ordered delivered = Ordered::object();
  for (const auto& [key, time] : store.delivered) delivered[key] = time;
  Ordered file = Ordered::object();
  file["version"] = store.version;
  file["ownerId"] = store.owner_id;
  file["reminders"] = std::move(reminders);
  file["delivered"] = std::move(delivered);
  return file.dump();
}

}  // namespace

std::uint64_t system_now_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  // A negative count cast to unsigned would become a time in the far future.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

// Checks only shape and types; lengths, the identifier rule and the time range are left to
// `sanitize_reminders`.
Result<Reminder> read_reminder(const Json& record) {
  auto members =
      attachments::record_members(record, "Reminder", {{"id"}, {"title"}, {"body", false}, {"at"}});
  if (!members) return fail(members.error());
  auto id = attachments::text_value(*(*members)[0]);
  if (!id) return fail(id.error());
  auto title = attachments::text_value(*(*members)[1]);
  if (!title) return fail(title.error());
  std::string body;
  // A null pointer means the optional member is absent, and the body stays empty.
  if (const Json* given = (*members)[2]) {
    auto text = attachments::text_value(*given);
    if (!text) return fail(text.error());
    body = std::move(*text);
  }
  auto at = attachments::u64_value(*(*members)[3]);
  if (!at) return fail(at.error());
  return Reminder{std::move(*id), std::move(*title), std::move(body), *at};
}

Result<std::vector<Reminder>> read_reminder_list(
    const Json& list, std::span<const std::vector<std::string>> repeated) {
  std::vector<Reminder> reminders;
  reminders.reserve(list.size());
  for (const auto& record : list) {
    // Every failure returns at once, so the count of reminders read so far is also this record's
    // position. The path {"3", "title"} therefore refuses the fourth record. Records in array form
    // carry no member names and are exempt.
    const std::string index = std::to_string(reminders.size());
    for (const auto& path : repeated) {
      if (path.size() == 2 && path[0] == index && record.is_object()) {
        return fail("duplicate field `" + path[1] + "`");
      }
    }
    auto reminder = read_reminder(record);
    if (!reminder) return fail(reminder.error());
    reminders.push_back(std::move(*reminder));
  }
  return reminders;
}

Result<std::vector<Reminder>> sanitize_reminders(std::string_view owner_id,
                                                 std::vector<Reminder> list) {
  if (!attachments::valid_identifier(owner_id)) return fail(kInvalidOwner);
  std::vector<Reminder> kept;
  std::unordered_set<std::string> ids;
  for (auto& reminder : list) {
    // The limit counts kept reminders, so dropped ones use up no places: 10,005 entries of which 5
    // are invalid still yield 10,000.
    if (kept.size() == kMaxReminders) break;
    // An id counts as taken only once a reminder with it passed every other rule.
    if (!keeps(reminder) || ids.contains(reminder.id)) continue;
    ids.insert(reminder.id);
    kept.push_back(std::move(reminder));
  }
  return kept;
}

// Since `at` is part of the key, a reminder moved to another time counts as undelivered again,
// while a new title or body changes nothing.
std::string key(std::string_view owner_id, const Reminder& reminder) {
  return attachments::opaque_key({owner_id, reminder.id, std::to_string(reminder.at)});
}

void trim_deliveries(Deliveries& delivered, std::uint64_t now) {
  std::erase_if(delivered, [now](const auto& entry) {
    // A delivery dated after `now`, as when the clock was set back, has age 0; plain subtraction
    // would wrap around and drop it.
    const std::uint64_t age = now > entry.second ? now - entry.second : 0;
    return age >= kDeliveryMemory;
  });
  if (delivered.size() <= kMaxDeliveries) return;
  std::vector<std::pair<std::uint64_t, std::string>> by_time;
  by_time.reserve(delivered.size());
  for (const auto& [key, time] : delivered) by_time.emplace_back(time, key);
  const std::size_t excess = by_time.size() - kMaxDeliveries;
  // Only the oldest `excess` entries need to come first, in no particular order, which spares a
  // full sort. With 30,002 deliveries, the two at the front are erased. Equal times are ordered by
  // key.
  std::nth_element(by_time.begin(), by_time.begin() + static_cast<std::ptrdiff_t>(excess),
                   by_time.end());
  for (std::size_t i = 0; i < excess; ++i) delivered.erase(by_time[i].second);
}

ReminderStore next_store(const std::optional<ReminderStore>& previous, std::string_view owner_id,
                         std::vector<Reminder> list, std::uint64_t now) {
  std::unordered_set<std::string> previous_keys;
  ReminderStore store;
  if (previous) {
    for (const auto& reminder : previous->reminders) {
      previous_keys.insert(key(previous->owner_id, reminder));
    }
    // A copy, so that `previous` stays intact if the caller fails to save the new store.
    store.delivered = previous->delivered;
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const Reminder& a, const Reminder& b) { return a.at < b.at; });
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  for (const auto& reminder : list) {
    // Caps the sum at the largest value instead of letting it wrap to a small one that would look
    // overdue.
    const std::uint64_t grace_end =
        reminder.at > kMax - kOverdueGrace ? kMax : reminder.at + kOverdueGrace;
    // A reminder at 100,000 has its grace end at 160,000: it is still pending when `now` is
    // 160,000 and overdue from 160,001.
    if (grace_end >= now) continue;
    std::string delivery_key = key(owner_id, reminder);
    // A reminder the previous list already held stays pending however late it is. `try_emplace`
    // keeps the time of a delivery already on record.
    if (!previous_keys.contains(delivery_key)) store.delivered.try_emplace(delivery_key, now);
  }
  // Trimming comes after the additions above, which could push the record past its limit; `load`
  // refuses a file with more than `kMaxDeliveries`.
  trim_deliveries(store.delivered, now);
  store.owner_id = std::string(owner_id);
  store.reminders = std::move(list);
  return store;
}

Result<std::optional<ReminderStore>> load() {
  auto folder = storage::app_directory();
  if (!folder) return fail(folder.error());
  auto bytes = storage::read_limited(*folder / kReminderFile, kReminderFileLimit);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return std::nullopt;
  auto value = attachments::parse_record_text(**bytes);
  if (!value) return fail("Stored reminders are damaged.");
  auto store = read_store(*value);
  if (!store) return fail(store.error());
  if (store->version != 1 || store->delivered.size() > kMaxDeliveries) {
    return fail("Stored reminder version is unsupported.");
  }
  // Reminders that break a rule are dropped here, but an invalid owner id fails the whole load.
  auto list = sanitize_reminders(store->owner_id, std::move(store->reminders));
  if (!list) return fail(list.error());
  store->reminders = std::move(*list);
  return std::optional<ReminderStore>(std::move(*store));
}

Result<void> persist(const ReminderStore& store, const storage::FileOps& ops) {
  std::string encoded;
  // Encoding finishes before the file is touched, so a failure here leaves the stored one as it
  // was.
  try {
    encoded = encode(store);
  } catch (const std::exception&) {
    return fail("Reminders could not be serialized.");
  }
  auto folder = storage::app_directory();
  if (!folder) return fail(folder.error());
  // The error is passed on unchanged because `set_reminders` compares it with `kNotFlushedToDisk`.
  return storage::atomic_write(*folder / kReminderFile, encoded, ops);
}

}  // namespace vellacor::reminders
