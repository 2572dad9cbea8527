// A due reminder reaches a real notification server. Runs only inside
// notification_server_e2e.sh, which starts a session bus and the dunst server and sets
// VELLACOR_NOTIFICATION_SERVER; elsewhere it is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/app.hpp"
#include "platform/desktop_notifications.hpp"
#include "reminders/reminder_scheduler.hpp"
#include "reminders/set_reminders.hpp"
#include "support/headless_program.hpp"

namespace vellacor::reminders {
namespace {

std::string run(const char* command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command, "r"), ::pclose);
  std::string out;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

TEST(ReminderDesktopNotification, DueReminderArrivesWithItsTitleAndBody) {
  const char* server = std::getenv("VELLACOR_NOTIFICATION_SERVER");
  if (server == nullptr || std::string_view(server) != "dunst") {
    GTEST_SKIP() << "needs the dunst notification server (notification_server_e2e.sh)";
  }
  testing::TempDataHome home;
  testing::HeadlessProgram program;
  program.shell.set_notifier(platform::show_desktop_notification);
  App& app = program.program.app();

  const std::uint64_t now = system_now_ms();
  const std::string title = "Tea <b>& cake</b>";
  const std::string body = "Steep for 3 <i>minutes</i> & enjoy";
  ASSERT_TRUE(set_reminders(app.state.reminder_access, "guest",
                            {Reminder{"tea", title, body, now - 1'000}}, now));
  ReminderDelivery(app, system_now_ms).run_pass();
  EXPECT_TRUE(program.shell.events().empty()) << program.shell.events().front().payload;

  // What the server holds: shown notifications move to its history once closed.
  run("dunstctl close-all");
  auto history = nlohmann::json::parse(run("dunstctl history"), nullptr, false);
  ASSERT_TRUE(history.contains("data")) << history;
  bool found = false;
  for (const auto& shown : history["data"][0]) {
    if (shown["summary"]["data"] != title) continue;
    found = true;
    EXPECT_EQ(shown["appname"]["data"], "Vellacor");
    // The server reads the body as markup, so it arrives escaped and shows as written.
    EXPECT_EQ(shown["body"]["data"], "Steep for 3 &lt;i&gt;minutes&lt;/i&gt; &amp; enjoy");
  }
  EXPECT_TRUE(found) << history;
}

}  // namespace
}  // namespace vellacor::reminders
