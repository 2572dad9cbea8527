/*
 * Runs delivery passes by hand, on a clock the test moves, and checks what the headless shell was
 * asked to show and which error events it received. A list enters through set_reminders, which
 * stores it in the app state and on disk. Each pass then takes the due reminders, saves each as
 * delivered and hands it to the notifier, so most tests set the list, move the clock, run a pass
 * and compare. The last tests run the scheduler thread with a scripted sleep and call the notify
 * command directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <semaphore>

#include "app/app.hpp"
#include "platform/notification_hand_over.hpp"
#include "reminders/reminder_scheduler.hpp"
#include "reminders/set_reminders.hpp"
#include "storage/data_home.hpp"
#include "support/headless_program.hpp"

namespace vellacor::reminders {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Times are in milliseconds, and the reminders and clock steps in the tests are offsets from this
// value.
constexpr std::uint64_t kStart = 1'750'000'000'000;

// The program on the headless shell with a clock the test moves; passes run when the test
// says so.
class ReminderDelivering : public ::testing::Test {
 protected:
  App& app() { return program.program.app(); }
  // Stores the list at the current test clock, so `now` also decides what counts as overdue on
  // arrival: a reminder more than 60 seconds late would be recorded as delivered and not shown. A
  // failed assertion here leaves only this helper, not the calling test.
  void hand_over(std::vector<Reminder> list) {
    ASSERT_TRUE(set_reminders(app().state.reminder_access, "guest", std::move(list), now));
  }
  std::vector<std::string> shown_titles() {
    std::vector<std::string> titles;
    for (const auto& n : program.shell.notifications()) titles.push_back(n.title);
    return titles;
  }
  // Collects the texts of the reminder error events in the order they were sent, and checks on the
  // way that each has an empty label.
  std::vector<std::string> error_events() {
    std::vector<std::string> texts;
    for (const auto& event : program.shell.events()) {
      if (event.name == kReminderErrorEvent) {
        EXPECT_EQ(event.label, "");  // every window
        texts.push_back(event.payload.get<std::string>());
      }
    }
    return texts;
  }
  fs::path file() const { return home.data_folder() / kReminderFile; }

  // Members are built in this order and destroyed in reverse. `delivery` comes last because it
  // takes the app from `program` and its clock reads `now`.
  testing::TempDataHome home;
  testing::HeadlessProgram program;
  std::atomic<std::uint64_t> now = kStart;
  ReminderDelivery delivery{app(), [this] { return now.load(); }};
};

// There are 25 due reminders and one that stays in the future. Halving i gives the offset: 1 and 0
// share kStart + 1000, 3 and 2 share kStart + 1001, and 24 alone gets kStart + 1012.
TEST_F(ReminderDelivering, DueRemindersGoOutInTimeOrderTenAPass) {
  std::vector<Reminder> list;
  for (int i = 24; i >= 0; --i) {
    // Pairs with equal times keep the order the page sent them in.
    list.push_back(Reminder{"r" + std::to_string(i), "T" + std::to_string(i), "",
                            kStart + 1'000 + static_cast<std::uint64_t>(i / 2)});
  }
  list.push_back(Reminder{"later", "Later", "", kStart + 100'000});
  hand_over(list);
  now = kStart + 1'012;  // exactly the time of the last two: due

  // Holds running totals, not counts per pass. The 25 due reminders give 10, 20, 25, and the
  // fourth pass adds nothing: the clock is then at kStart + 16012, still before "Later" at kStart
  // + 100000.
  std::vector<std::size_t> per_pass;
  for (int pass = 0; pass < 4; ++pass) {
    delivery.run_pass();
    per_pass.push_back(program.shell.notifications().size());
    now += 5'000;
  }
  EXPECT_EQ(per_pass, (std::vector<std::size_t>{10, 20, 25, 25}));
  std::vector<std::string> expected;
  // Rebuilds the expected order: times ascending, and within one time the higher number first,
  // since the list was sent from 24 down. It begins T1, T0, T3, T2 and ends with T24.
  for (int t = 0; t <= 12; ++t) {
    for (int i = 24; i >= 0; --i) {
      if (i / 2 == t) expected.push_back("T" + std::to_string(i));
    }
  }
  EXPECT_EQ(shown_titles(), expected);
}

// The order matters if the program ends between the two steps: a reminder saved first may go
// unseen, but it cannot appear twice.
TEST_F(ReminderDelivering, EachDeliveryIsSavedBeforeTheHandOver) {
  hand_over({Reminder{"a", "Tea", "Green", kStart}, Reminder{"b", "Cake", "", kStart}});
  std::vector<std::size_t> recorded_on_disk;
  // The notifier reads the file back while the pass is still running. Counts of 1 and then 2 show
  // one save before each hand-over; a single save for the whole pass would give 2 and 2. An
  // unreadable or absent store counts as 0 and fails the comparison.
  program.shell.set_notifier([&](const std::string&, const std::string&) -> Result<void> {
    auto stored = load();
    recorded_on_disk.push_back(stored && *stored ? (*stored)->delivered.size() : 0);
    return {};
  });
  delivery.run_pass();
  EXPECT_EQ(recorded_on_disk, (std::vector<std::size_t>{1, 2}));
  ASSERT_EQ(program.shell.notifications().size(), 2u);
  EXPECT_EQ(program.shell.notifications()[0].body, "Green");
}

// Covers three ways a reminder could return: another pass, the same list sent again, and a new
// program that knows only the file.
TEST_F(ReminderDelivering, NoReminderIsShownTwiceAlsoAcrossARestart) {
  const std::vector<Reminder> list = {Reminder{"a", "Tea", "", kStart + 10}};
  hand_over(list);
  delivery.run_pass();
  EXPECT_TRUE(shown_titles().empty());  // not yet due
  now = kStart + 10;
  delivery.run_pass();
  now += 5'000;
  delivery.run_pass();
  hand_over(list);  // the page sends the same list again
  delivery.run_pass();
  EXPECT_EQ(shown_titles(), std::vector<std::string>{"Tea"});

  // The next run reads the delivery record with its first list.
  testing::HeadlessProgram next_run;
  // The clock is now kStart + 5010, so the reminder is 5 seconds late. That is within the 60
  // seconds of grace, so merging alone would not mark it delivered; only the record read from disk
  // keeps it from being shown again.
  ASSERT_TRUE(set_reminders(next_run.program.app().state.reminder_access, "guest", list, now));
  ReminderDelivery next_delivery(next_run.program.app(), [this] { return now.load(); });
  next_delivery.run_pass();
  EXPECT_TRUE(next_run.shell.notifications().empty());
}

// The list arrives at kStart, when neither reminder is late, so both delivery records come from
// the pass and not from set_reminders. The limit is inclusive: a lateness of exactly kShowLimit is
// still shown, one millisecond more is not.
TEST_F(ReminderDelivering, RemindersOverADayLateAreRecordedButNotShown) {
  hand_over({Reminder{"day", "Day late", "", kStart + 1}, Reminder{"more", "More", "", kStart}});
  now = kStart + 1 + kShowLimit;  // "day" exactly 24 hours late, "more" one ms more
  delivery.run_pass();
  EXPECT_EQ(shown_titles(), std::vector<std::string>{"Day late"});
  auto hold = app().state.reminder_access.take();
  EXPECT_EQ(hold->store()->delivered.size(), 2u);
}

// A delivery that cannot be saved is not shown, because it could then appear again after a
// restart. It stays due, and later passes try it again.
TEST_F(ReminderDelivering, UnsavedDeliveryStaysDueAndIsReportedAtMostEveryMinute) {
  hand_over({Reminder{"a", "Tea", "", kStart}, Reminder{"b", "Cake", "", kStart}});
  // The list has to be stored before this folder exists, since storing it writes the same file.
  fs::create_directory(home.data_folder() / "reminders-v1.pending");  // blocks every write
  const std::string stored = testing::file_bytes(file());

  delivery.run_pass();
  // The second pass fails to save as well, but it comes only 5 seconds after the first report, so
  // no second event is sent.
  now += 5'000;
  delivery.run_pass();
  EXPECT_TRUE(shown_titles().empty());
  EXPECT_EQ(error_events(), std::vector<std::string>{kSaveError});
  // The delivery mark must not stay in memory after the failed save, or the retry further down
  // would skip both reminders.
  EXPECT_TRUE(app().state.reminder_access.take()->store()->delivered.empty());
  EXPECT_EQ(testing::file_bytes(file()), stored);

  // The pause counts from the first report at kStart; one millisecond beyond it, the next failure
  // is reported again.
  now = kStart + kSaveErrorPause + 1;
  delivery.run_pass();
  EXPECT_EQ(error_events(), (std::vector<std::string>{kSaveError, kSaveError}));

  // With saving possible again, the very next pass shows both reminders, without any clock change
  // or new list.
  fs::remove(home.data_folder() / "reminders-v1.pending");
  delivery.run_pass();
  EXPECT_EQ(shown_titles(), (std::vector<std::string>{"Tea", "Cake"}));
}

// The record is saved before the display is tried, so a refused notification counts as delivered.
// Unlike save errors, display errors are not spaced out: two failures in one pass give two events.
TEST_F(ReminderDelivering, FailedDisplayIsReportedEveryTimeAndNotRetried) {
  hand_over({Reminder{"a", "Tea", "", kStart}, Reminder{"b", "Cake", "", kStart}});
  program.shell.set_notifier(
      [](const std::string&, const std::string&) -> Result<void> { return fail("no server"); });
  delivery.run_pass();
  delivery.run_pass();
  // The shell lists a notification even when the notifier refuses it, so 2 means two attempts in
  // the first pass and none in the second.
  EXPECT_EQ(program.shell.notifications().size(), 2u);
  EXPECT_EQ(error_events(), (std::vector<std::string>{kDisplayError, kDisplayError}));
}

TEST_F(ReminderDelivering, NothingHappensWithoutAListOrWithABrokenLock) {
  delivery.run_pass();
  EXPECT_FALSE(fs::exists(file()));

  hand_over({Reminder{"a", "Tea", "", kStart}});
  try {
    // The exception destroys the hold while the stack unwinds, and that marks the lock as broken.
    // The pass below then does nothing, although a reminder is due.
    auto hold = app().state.reminder_access.take();
    throw std::runtime_error("holder ends abnormally");
  } catch (const std::runtime_error&) {
  }
  delivery.run_pass();
  EXPECT_TRUE(shown_titles().empty());
}

TEST_F(ReminderDelivering, AHungNotificationServerDoesNotHoldTheLock) {
  hand_over({Reminder{"a", "Tea", "", kStart}, Reminder{"b", "Cake", "", kStart}});
  // Shared with the send function, so the semaphore exists for as long as that function does,
  // whichever is destroyed first.
  auto release = std::make_shared<std::counting_semaphore<>>(0);
  platform::NotificationHandOver server(
      [release](const std::string&, const std::string&) -> Result<void> {
        release->acquire();  // the server does not answer until the test ends
        return {};
      },
      std::chrono::milliseconds(20), 8);
  program.shell.set_notifier([&](const std::string& title, const std::string& body) {
    return server.hand_over(title, body);
  });

  delivery.run_pass();  // returns: the first hand-over waits 20 ms, the second not at all
  EXPECT_TRUE(error_events().empty());
  // Storing a new list needs the reminder lock, so this call would not get through if the
  // unanswered notification still held it.
  hand_over({Reminder{"c", "Later", "", kStart + 60'000}});
  // One release for each of the two notifications, so that both sends can return.
  release->release(2);
}

// The scripted sleep replaces real waiting: returning true leads to the next pass, returning false
// ends the loop.
TEST(ReminderScheduler, PassesRunEveryFiveSecondsUntilStopped) {
  testing::TempDataHome home;
  testing::HeadlessProgram program;
  App& app = program.program.app();
  ASSERT_TRUE(set_reminders(app.state.reminder_access, "guest", {Reminder{"a", "Tea", "", kStart}},
                            kStart));

  std::mutex mutex;
  std::vector<std::chrono::milliseconds> pauses;
  std::counting_semaphore<> pause_taken(0);
  {
    ReminderScheduler scheduler(app,
                                SchedulerClock{
                                    .now_ms = [] { return kStart; },
                                    .sleep =
                                        [&](std::chrono::milliseconds pause, std::stop_token stop) {
                                          // This runs on the scheduler's thread, so the mutex
                                          // guards `pauses` against the test thread, which reads
                                          // it at the end.
                                          std::unique_lock lock(mutex);
                                          pauses.push_back(pause);
                                          pause_taken.release();
                                          // The first pause ends at once; the next lasts until the
                                          // stop.
                                          if (pauses.size() == 1) return true;
                                          std::condition_variable_any never;
                                          // The predicate is never true, so only the stop request
                                          // ends this wait. The mutex is released while waiting.
                                          never.wait(lock, stop, [] { return false; });
                                          return false;
                                        },
                                });
    pause_taken.acquire();
    pause_taken.acquire();  // the pass between the two pauses has run
    EXPECT_EQ(program.shell.notifications().size(), 1u);
  }  // stops and joins the thread
  // Read after the scheduler's scope has closed, so no further pause can be added.
  std::lock_guard lock(mutex);
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{kPassPause, kPassPause}));
}

TEST(ReminderNotify, ChecksTheTextThenHandsItOver) {
  testing::TempDataHome home;
  testing::HeadlessProgram program;
  // Both limits are inclusive: 240 for the title and 1000 for the body. The title of 240 Chinese
  // characters takes 720 bytes in UTF-8 and is accepted, so characters are counted, not bytes. A
  // title made only of white space, including the ideographic space, counts as empty.
  const struct {
    std::string title;
    std::string body;
    bool valid;
  } cases[] = {
      {"Tea", "", true},
      {std::string(240, 't'), std::string(1'000, 'b'), true},
      {[] {
         std::string s;
         for (int i = 0; i < 240; ++i) s += "\u4e2d";
         return s;
       }(),
       "", true},
      {"", "body", false},
      {" \t\n\u3000", "body", false},
      {std::string(241, 't'), "", false},
      {"Tea", std::string(1'001, 'b'), false},
  };
  for (const auto& c : cases) {
    auto answer = program.shell.invoke("main", "notify", {{"title", c.title}, {"body", c.body}});
    if (c.valid) {
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(std::get<Json>(*answer), nullptr);
      EXPECT_EQ(program.shell.notifications().back().title, c.title);
    } else {
      ASSERT_FALSE(answer) << c.title;
      EXPECT_EQ(answer.error(), "Notification text is invalid.");
    }
  }
  // Only the three valid cases reached the shell; refused texts are stopped before the notifier.
  EXPECT_EQ(program.shell.notifications().size(), 3u);

  program.shell.set_notifier(
      [](const std::string&, const std::string&) -> Result<void> { return fail("no server"); });
  auto refused = program.shell.invoke("main", "notify", {{"title", "Tea"}, {"body", ""}});
  ASSERT_FALSE(refused);
  // The caller gets a fixed message; the notifier's own "no server" is not passed on.
  EXPECT_EQ(refused.error(), "The notification could not be displayed.");
}

}  // namespace
}  // namespace vellacor::reminders
