/*
 * Checks how a reminder list is cleaned, merged with the previous store and written, first on the
 * separate functions and then through the file and the page's command. Records are decoded,
 * unusable entries dropped, and the rest merged with the earlier store, whose delivery record
 * keeps reminders from being shown again. The result is saved and becomes the store in memory.
 * Refused input or a failed write must leave both as they were. A restart is imitated by a second
 * ReminderAccess, which has nothing in memory and so starts from the file.
 */
#include "reminders/reminder_store.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "app/json_text.hpp"
#include "attachments/identifiers.hpp"
#include "reminders/set_reminders.hpp"
#include "storage/data_home.hpp"
#include "storage/safe_file.hpp"
#include "support/headless_program.hpp"

namespace vellacor::reminders {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::uint64_t kNow = 1'750'000'000'000;

// Takes the time before the title, unlike the fields of Reminder, so that most calls can leave the
// title out. The body stays empty.
Reminder reminder(std::string id, std::uint64_t at, std::string title = "Tea") {
  return Reminder{std::move(id), std::move(title), "", at};
}

std::vector<std::string> ids_of(const std::vector<Reminder>& list) {
  std::vector<std::string> ids;
  for (const auto& r : list) ids.push_back(r.id);
  return ids;
}

// Repeats whole characters, so a text of 240 two-byte characters is 480 bytes long.
std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// An unusable entry costs only itself, while an unusable owner refuses the whole list. Time 0 is
// dropped and kLatestAt is the last time kept. Text limits count code points: 1000 emoji pass as a
// body although they take 4000 bytes in UTF-8 or 2000 units in UTF-16.
TEST(ReminderStore, SanitisingDropsBrokenEntriesSilently) {
  const std::vector<Reminder> list = {
      reminder("at-zero", 0),
      reminder("at-last", kLatestAt),
      reminder("at-past-last", kLatestAt + 1),
      reminder("blank", 5, " \t\u3000"),
      reminder("title-240", 5, repeat("\u00e9", 240)),
      reminder("title-241", 5, repeat("\u00e9", 241)),
      Reminder{"body-1000", "t", repeat("\U0001F600", 1000), 5},
      Reminder{"body-1001", "t", repeat("b", 1001), 5},
      reminder("bad/id", 5),
      reminder("twice", 5, ""),  // invalid: does not take the id
      reminder("twice", 6),
      reminder("twice", 7),
  };
  auto kept = sanitize_reminders("guest", list);
  ASSERT_TRUE(kept);
  EXPECT_EQ(ids_of(*kept),
            (std::vector<std::string>{"at-last", "title-240", "body-1000", "twice"}));
  // Of the three entries named "twice", the first has an empty title and is dropped without
  // claiming the id. The second, at 6, is kept and the third is a duplicate.
  EXPECT_EQ(kept->back().at, 6u);

  for (const char* owner : {"", ".", "a/b"}) {
    auto refused = sanitize_reminders(owner, list);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Reminder owner is invalid.");
  }
}

// The limit is applied by position, before any sorting by time. There are 10,001 entries with
// times falling from 20,000 to 10,000, so a cut after sorting would have lost r0 instead.
TEST(ReminderStore, SanitisingKeepsTheFirst10000InInputOrder) {
  std::vector<Reminder> list;
  for (int i = 0; i <= 10'000; ++i) list.push_back(reminder("r" + std::to_string(i), 20'000 - i));
  auto kept = sanitize_reminders("guest", list);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 10'000u);
  EXPECT_EQ(kept->back().id, "r9999");  // the earliest reminder, last in input order, is dropped
}

// A record may be an object or an array. In an object the order is free, unknown members are
// ignored and a missing body becomes empty. An array is read by position as id, title, body, time
// and needs all four.
TEST(ReminderStore, ReadingRecords) {
  auto read = read_reminder(Json::parse(R"({"at":5,"title":"t","id":"a","x":1})"));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (Reminder{"a", "t", "", 5}));
  read = read_reminder(Json::parse(R"(["a","t","b",5])"));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (Reminder{"a", "t", "b", 5}));

  // A body may be absent but not null. The time must be a whole, non-negative number; it is not
  // rounded or converted from another type.
  const struct {
    const char* record;
    const char* reason;
  } refused[] = {
      {R"({"title":"t","at":5})", "missing field `id`"},
      {R"({"id":"a","at":5})", "missing field `title`"},
      {R"({"id":"a","title":"t"})", "missing field `at`"},
      {R"({"id":"a","title":"t","body":null,"at":5})", "invalid type: null, expected a string"},
      {R"({"id":"a","title":"t","at":-5})", "invalid value: integer `-5`, expected u64"},
      {R"({"id":"a","title":"t","at":5.5})", "invalid type: floating point `5.5`, expected u64"},
      {R"({"id":7,"title":"t","at":5})", "invalid type: integer `7`, expected a string"},
      {R"(["a","t",5])", "invalid length 3, expected struct Reminder with 4 elements"},
      {R"("a")", "invalid type: string \"a\", expected struct Reminder"},
  };
  for (const auto& c : refused) {
    auto result = read_reminder(Json::parse(c.record));
    ASSERT_FALSE(result) << c.record;
    EXPECT_EQ(result.error(), c.reason);
  }
}

// A reminder already more than 60 seconds late when first seen is recorded as delivered at once,
// so it is never shown. The limit is strict: 60,001 ms late is recorded, 60,000 ms is left for the
// delivery pass.
TEST(ReminderStore, MergeRecordsRemindersOverdueWhenFirstSeen) {
  auto store = next_store(std::nullopt, "guest",
                          {reminder("late", kNow - 60'001), reminder("grace", kNow - 60'000),
                           reminder("soon", kNow + 1)},
                          kNow);
  EXPECT_EQ(ids_of(store.reminders), (std::vector<std::string>{"late", "grace", "soon"}));
  EXPECT_EQ(store.delivered, (Deliveries{{key("guest", reminder("late", kNow - 60'001)), kNow}}));

  // Two hours later the same list is handed over again: nothing new is recorded, so the
  // thread still shows "grace"; an entry keeps its first time.
  const std::uint64_t later = kNow + 7'200'000;
  // By now "grace" is 7,260,000 ms late, but its key was in the previous list, so it is not new
  // and the overdue rule does not apply to it.
  auto again = next_store(store, "guest", store.reminders, later);
  EXPECT_EQ(again.delivered, store.delivered);

  // A reminder moved into the past is recorded; moved back, its old key is still there.
  auto moved = next_store(again, "guest", {reminder("late", later - 120'000)}, later);
  // The key includes the time, so moving "late" makes a new key. It is 120,000 ms overdue and gets
  // an entry of its own beside the old one, which makes two.
  EXPECT_EQ(moved.delivered.size(), 2u);
  EXPECT_EQ(moved.delivered.at(key("guest", reminder("late", later - 120'000))), later);
  auto back = next_store(moved, "guest", {reminder("late", kNow - 60'001)}, later);
  EXPECT_EQ(back.delivered, moved.delivered);

  // Another owner matches no previous key; the first owner's entries stay.
  auto other = next_store(back, "friend", {reminder("soon", kNow + 1)}, later);
  // The key includes the owner as well. The same "soon" counts as new for "friend" and is
  // 7,199,999 ms late by now, so it is recorded, although for "guest" it never was.
  EXPECT_EQ(other.owner_id, "friend");
  EXPECT_EQ(other.delivered.size(), 3u);
  EXPECT_EQ(other.delivered.at(key("friend", reminder("soon", kNow + 1))), later);
}

// Reminders with equal times keep the order they arrived in, here a1 before a2. The delivery pass
// relies on this order when it shows them.
TEST(ReminderStore, MergeSortsStablyByTime) {
  auto store = next_store(std::nullopt, "guest",
                          {reminder("c", kNow + 9), reminder("a1", kNow + 5),
                           reminder("b", kNow + 7), reminder("a2", kNow + 5)},
                          kNow);
  EXPECT_EQ(ids_of(store.reminders), (std::vector<std::string>{"a1", "a2", "b", "c"}));
}

// Entries leave the record by age first: one exactly kDeliveryMemory old goes, one a millisecond
// younger stays. A time in the future, as after the clock was set back, is kept.
TEST(ReminderStore, TrimmingDeliveries) {
  Deliveries delivered{{"old", kNow - kDeliveryMemory},
                       {"young", kNow - kDeliveryMemory + 1},
                       {"future", kNow + 1'000}};
  trim_deliveries(delivered, kNow);
  EXPECT_EQ(delivered,
            (Deliveries{{"young", kNow - kDeliveryMemory + 1}, {"future", kNow + 1'000}}));

  Deliveries many;
  // Each entry is one millisecond older than the one before, so the five with the highest numbers
  // are the oldest and have to make room.
  for (std::uint64_t i = 0; i < kMaxDeliveries + 5; ++i) many["k" + std::to_string(i)] = kNow - i;
  trim_deliveries(many, kNow);
  EXPECT_EQ(many.size(), kMaxDeliveries);
  for (std::uint64_t i = kMaxDeliveries; i < kMaxDeliveries + 5; ++i) {
    EXPECT_FALSE(many.contains("k" + std::to_string(i)));  // the oldest went
  }
}

// Each test gets its own data folder and an access with no store in memory yet, so the first call
// to set() also looks for a stored file.
class ReminderStoreFile : public ::testing::Test {
 protected:
  fs::path file() const { return home.data_folder() / kReminderFile; }
  Result<void> set(std::vector<Reminder> list, std::uint64_t now = kNow,
                   std::string_view owner = "guest") {
    return set_reminders(access, owner, std::move(list), now);
  }

  testing::TempDataHome home;
  ReminderAccess access;
};

TEST_F(ReminderStoreFile, WritesTheCompactFileThroughTheSafeFileLayer) {
  // Sent in the opposite order to their times: the file must hold "late" first. Being 61,000 ms
  // overdue, it must also be in the delivery record already.
  ASSERT_TRUE(
      set({Reminder{"r1", "Tea \"break\"", "", kNow + 5}, reminder("late", kNow - 61'000)}));
  const std::string late_key = key("guest", reminder("late", kNow - 61'000));
  // Compares every byte, so member order, the absence of spaces and the empty body being written
  // out are all part of the format. The key is pasted in as it stands, which works only while it
  // needs no JSON escaping.
  EXPECT_EQ(
      testing::file_bytes(file()),
      R"({"version":1,"ownerId":"guest","reminders":[{"id":"late","title":"Tea","body":"","at":)" +
          std::to_string(kNow - 61'000) +
          R"(},{"id":"r1","title":"Tea \"break\"","body":"","at":)" + std::to_string(kNow + 5) +
          R"(}],"delivered":{")" + late_key + R"(":)" + std::to_string(kNow) + "}}");
  // Only the owner of the file may read or write it.
  EXPECT_EQ(testing::mode_of(file()), 0600u);
  auto hold = access.take();
  // Two separate conditions: the lock could be taken, and a store has been set.
  ASSERT_TRUE(hold && hold->store());
  EXPECT_EQ(hold->store()->delivered.size(), 1u);
}

TEST_F(ReminderStoreFile, DeliveryRecordSurvivesARestart) {
  ASSERT_TRUE(set({reminder("late", kNow - 61'000)}));
  {
    auto hold = access.take();
    // Changing the store through the hold affects memory only; persist() is what brings the new
    // entry into the file.
    hold->store()->delivered["shown-before"] = kNow;
    ASSERT_TRUE(persist(*hold->store()));
  }
  ReminderAccess next_run;
  // The second run starts 10 ms later, yet the entry for "late" must keep kNow, the time it was
  // first recorded, and not become kNow + 10.
  ASSERT_TRUE(set_reminders(next_run, "guest", {reminder("late", kNow - 61'000)}, kNow + 10));
  auto hold = next_run.take();
  EXPECT_EQ(
      hold->store()->delivered,
      (Deliveries{{key("guest", reminder("late", kNow - 61'000)), kNow}, {"shown-before", kNow}}));
}

// An unusable file does not block new reminders: the call succeeds and writes a fresh store. The
// price is that past deliveries are forgotten.
TEST_F(ReminderStoreFile, UnusableFileIsReplacedAndItsRecordLost) {
  const std::string valid = R"({"version":1,"ownerId":"guest","reminders":[],"delivered":{"k":5}})";
  std::string many_deliveries = R"({"version":1,"ownerId":"guest","reminders":[],"delivered":{)";
  // Runs to 30,000 inclusive, which makes 30,001 entries, one more than a file may hold.
  for (int i = 0; i <= 30'000; ++i)
    many_deliveries += (i ? "," : "") + Json("k" + std::to_string(i)).dump() + ":5";
  many_deliveries += "}}";
  // Nearly every text still carries a delivery entry "k", so an empty record afterwards shows that
  // the whole file was rejected and not read in part. Padding the valid text with
  // kReminderFileLimit spaces leaves correct JSON but makes the file too large.
  const std::string damaged[] = {
      "not json",
      R"({"version":2,"ownerId":"guest","reminders":[],"delivered":{"k":5}})",
      R"({"version":1,"ownerId":"guest","reminders":[],"delivered":{"k":5},"version":1})",
      R"({"version":1,"ownerId":"guest","delivered":{"k":5}})",
      R"({"version":1,"ownerId":"..","reminders":[],"delivered":{"k":5}})",
      R"({"version":1,"ownerId":"guest","reminders":[{"id":"a","title":"t"}],"delivered":{"k":5}})",
      many_deliveries,
      valid + std::string(kReminderFileLimit, ' '),
      // Anything after the value, even behind a NUL byte, or a member given twice.
      valid + std::string(1, '\0') + "left over",
      valid + " " + std::string(1, '\0'),
      R"({"version":1,"ownerId":"guest","reminders":[{"id":"a","title":"t","title":"u","at":1}],"delivered":{"k":5}})",
  };
  for (const auto& stored : damaged) {
    ReminderAccess fresh;
    testing::put_file(file(), stored);
    // The time is 10, so an entry from time 5 is only 5 ms old. Trimming by age would not remove
    // it, and its absence can only come from the rejected file.
    ASSERT_TRUE(set_reminders(fresh, "guest", {}, 10)) << stored.substr(0, 60);
    EXPECT_TRUE(fresh.take()->store()->delivered.empty()) << stored.substr(0, 60);
  }
  // The same record in array form, with members in another order, is read.
  for (const std::string& stored :
       {valid, std::string(R"([1,"guest",[],{"k":5}])"),
        std::string(
            R"( {"delivered":{"k":5},"reminders":[],"x":0,"ownerId":"guest","version":1} )")}) {
    // A new access for each text, because one that already holds a store would merge with that
    // instead of the file.
    ReminderAccess fresh;
    testing::put_file(file(), stored);
    ASSERT_TRUE(set_reminders(fresh, "guest", {}, 10));
    EXPECT_EQ(fresh.take()->store()->delivered, (Deliveries{{"k", 5}})) << stored;
  }
}

// Memory may change only once the file has been replaced; otherwise the program would go on with
// reminders that are gone after a restart.
TEST_F(ReminderStoreFile, RefusalsLeaveMemoryAndFileAsTheyWere) {
  ASSERT_TRUE(set({reminder("a", kNow + 1)}));
  const std::string stored = testing::file_bytes(file());

  auto invalid_owner = set({reminder("b", kNow + 1)}, kNow, ".");
  ASSERT_FALSE(invalid_owner);
  EXPECT_EQ(invalid_owner.error(), "Reminder owner is invalid.");

  // The file cannot be replaced: a folder stands in the way of its staging file.
  fs::create_directory(home.data_folder() / "reminders-v1.pending");
  // The owner and the list are valid here, so the call gets as far as writing, and the earlier
  // store with "a" must still be in memory afterwards.
  auto unwritable = set({reminder("b", kNow + 1)});
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error(), "Changes could not be staged; previous data was preserved.");
  EXPECT_EQ(testing::file_bytes(file()), stored);
  EXPECT_EQ(ids_of(access.take()->store()->reminders), std::vector<std::string>{"a"});
}

// The file is in place but its folder could not be flushed: the answer says so, and the
// store in memory is the one the file holds, so the next call merges against it.
TEST_F(ReminderStoreFile, AnUnflushedFolderStillLeavesMemoryAndFileAlike) {
  ASSERT_TRUE(set({reminder("a", kNow + 1)}));
  storage::FileOps unflushed = storage::system_file_ops();
  // Only the flush of the folder fails; every other step uses the real system calls, so the new
  // file does take its place.
  unflushed.sync_folder = [](int) { return EIO; };
  // "b" is two minutes overdue, so it adds a delivery entry. The comparison of the delivery
  // records below therefore has something to compare.
  auto answer = set_reminders(access, "guest", {reminder("b", kNow - 120'000)}, kNow, unflushed);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), storage::kNotFlushedToDisk);

  const auto stored = load();
  ASSERT_TRUE(stored && *stored);
  auto hold = access.take();
  ASSERT_TRUE(hold && hold->store());
  EXPECT_EQ(ids_of(hold->store()->reminders), std::vector<std::string>{"b"});
  EXPECT_EQ(hold->store()->reminders, (*stored)->reminders);
  EXPECT_EQ(hold->store()->delivered, (*stored)->delivered);
}

TEST_F(ReminderStoreFile, BrokenLockRefusesEveryCall) {
  try {
    auto hold = access.take();
    // Leaving the block by an exception while the hold exists breaks the lock for good: the store
    // may have been left half changed, so later calls are refused.
    throw std::runtime_error("holder ends abnormally");
  } catch (const std::runtime_error&) {
  }
  auto refused = set({reminder("a", kNow + 1)});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Reminder lock failed.");
  // The refusal comes before anything is written.
  EXPECT_FALSE(fs::exists(file()));
}

// Decoding and cleaning treat bad entries differently. "c" is well formed but has a blank title,
// so it is dropped and the call succeeds; a record that cannot be decoded refuses the whole list.
TEST(ReminderCommand, DecodesTheListOrRefusesTheWholeCall) {
  testing::TempDataHome home;
  testing::HeadlessProgram program;
  auto accepted = program.shell.invoke(
      "main", "set_reminders",
      {{"ownerId", "guest"},
       {"reminders", Json::array({{{"id", "a"}, {"title", "Tea"}, {"at", 4'000'000'000'000}},
                                  Json::array({"b", "Cake", "with cream", 4'000'000'000'001}),
                                  {{"id", "c"}, {"title", " "}, {"at", 1}}})}});
  ASSERT_TRUE(accepted) << accepted.error();
  EXPECT_EQ(std::get<Json>(*accepted), nullptr);
  {
    // The hold ends with this block, so that later commands can take the same lock.
    auto hold = program.program.app().state.reminder_access.take();
    EXPECT_EQ(ids_of(hold->store()->reminders), (std::vector<std::string>{"a", "b"}));
  }
  const std::string before = testing::file_bytes(home.data_folder() / kReminderFile);

  // In the second case the inner braces build an object, not a list, which is why the real lists
  // are written with Json::array. In the third case the first record is good, but the second has
  // no id and nothing is stored.
  const struct {
    Json args;
    const char* error;
  } refused[] = {
      {{{"reminders", Json::array()}},
       "invalid args `ownerId` for command `set_reminders`: command set_reminders missing "
       "required key ownerId"},
      {{{"ownerId", "guest"}, {"reminders", {{"id", "a"}}}},
       "invalid args `reminders` for command `set_reminders`: invalid type: map, expected a "
       "sequence"},
      {{{"ownerId", "guest"},
        {"reminders",
         Json::array({{{"id", "x"}, {"title", "t"}, {"at", 1}}, {{"title", "t"}, {"at", 1}}})}},
       "invalid args `reminders` for command `set_reminders`: missing field `id`"},
      {{{"ownerId", "guest"},
        {"reminders", Json::array({{{"id", "x"}, {"title", "t"}, {"body", nullptr}, {"at", 1}}})}},
       "invalid args `reminders` for command `set_reminders`: invalid type: null, expected a "
       "string"},
      {{{"ownerId", ""}, {"reminders", Json::array()}}, "Reminder owner is invalid."},
  };
  for (const auto& c : refused) {
    auto answer = program.shell.invoke("main", "set_reminders", c.args);
    ASSERT_FALSE(answer) << c.args.dump();
    EXPECT_EQ(answer.error(), c.error);
  }
  EXPECT_EQ(testing::file_bytes(home.data_folder() / kReminderFile), before);
}

// A reminder record read from the page's text refuses a member given twice, as the stored
// file does; elsewhere in the arguments the last one counts.
TEST(ReminderCommand, RefusesAReminderWithAMemberGivenTwice) {
  testing::TempDataHome home;
  testing::HeadlessProgram program;
  // Records are checked in list order: in the second case the empty array is reported, not the
  // repeated `at` after it. A repeat inside an unknown member does not count. With `ownerId` given
  // twice the last value applies.
  const struct {
    const char* text;
    const char* error;  // nothing: accepted
  } cases[] = {
      {R"({"ownerId":"guest","reminders":[{"id":"a","title":"x","title":"y","at":1}]})",
       "invalid args `reminders` for command `set_reminders`: duplicate field `title`"},
      {R"({"ownerId":"guest","reminders":[{"id":"a","title":"x","at":1},[],{"at":1,"id":"b","at":2}]})",
       "invalid args `reminders` for command `set_reminders`: invalid length 0, expected struct "
       "Reminder with 4 elements"},
      {R"({"ownerId":"guest","reminders":[{"id":"a","title":"x","at":1,"at":2}]})",
       "invalid args `reminders` for command `set_reminders`: duplicate field `at`"},
      {R"({"ownerId":"guest","reminders":[{"id":"a","title":"x","at":1,"extra":{"k":1,"k":2}}]})",
       nullptr},
      {R"({"ownerId":"x","ownerId":"guest","reminders":[]})", nullptr},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<std::string>> repeated;
    auto args = parse_json_text(c.text, &repeated);
    ASSERT_TRUE(args) << c.text;
    shell::Call call{"set_reminders", std::move(*args), std::nullopt, "main"};
    // The parsed arguments keep one value for each name, so they no longer show a repeat. The list
    // from the parser has to travel with the call for the command to refuse it.
    call.repeated_members = std::move(repeated);
    auto answer = program.shell.invoke(std::move(call));
    if (c.error) {
      ASSERT_FALSE(answer) << c.text;
      EXPECT_EQ(answer.error(), c.error);
    } else {
      EXPECT_TRUE(answer) << c.text << ": " << answer.error();
    }
  }
}

}  // namespace
}  // namespace vellacor::reminders
