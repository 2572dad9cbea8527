/*
 * Drives quit and close requests through the headless shell and checks when the program exits. A
 * quit request raises `quit_watch.requested` and starts a 5 s watchdog; a close request of the
 * main window brings `quit_watch.answered` level with it, which keeps the watchdog from exiting.
 * From then on the page decides, and `finish_close` either ends the program or only hides or
 * minimises the window. The table test steps the clock itself, while the fixture tests look at one
 * effect at a time.
 */
#include "system/quit_protocol.hpp"

#include "desktop/desktop_fixture.hpp"

namespace vellacor::system {
namespace {

using namespace std::chrono_literals;
using shell::WindowEvent;
using Json = nlohmann::json;

class SystemQuit : public testing::DesktopTest {};

enum class Step { Quit, CloseMain, CloseWidget, FinishQuit, Wait1s, Wait4999ms, Wait1ms };

// `exits[i]` is read right after `steps[i]`, so both lists need the same length: a shorter `exits`
// would be read past its end.
struct Scenario {
  const char* name;
  std::vector<Step> steps;
  // The exit status after each step; nothing while the program runs on.
  std::vector<std::optional<int>> exits;
};

// The quit protocol end to end, with the watchdog on the headless shell's stepped clock.
TEST(SystemQuitProtocol, WatchdogAndAnswersFollowTheProtocol) {
  // One close answers every quit made so far. In the third scenario the quits fall at 0 s and 1 s,
  // so their watchdogs end at 5 s and 6 s; the clock reaches 5.999 s and then 10.998 s without an
  // exit. In the fourth the close comes first, when there is nothing to answer, and the later quit
  // still runs out.
  const Scenario scenarios[] = {
      {"the page saves and quits well before the watchdog",
       {Step::Quit, Step::CloseMain, Step::FinishQuit, Step::Wait4999ms, Step::Wait1ms},
       {std::nullopt, std::nullopt, 0, 0, 0}},
      {"an unanswered quit exits at 5 s",
       {Step::Quit, Step::Wait4999ms, Step::Wait1ms},
       {std::nullopt, std::nullopt, 0}},
      {"two quits and one close do not exit",
       {Step::Quit, Step::Wait1s, Step::Quit, Step::CloseMain, Step::Wait4999ms, Step::Wait4999ms},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"a close before the quit does not answer it",
       {Step::CloseMain, Step::Quit, Step::Wait4999ms, Step::Wait1ms},
       {std::nullopt, std::nullopt, std::nullopt, 0}},
      {"a close of the widget window never answers",
       {Step::Quit, Step::CloseWidget, Step::Wait4999ms, Step::Wait1ms},
       {std::nullopt, std::nullopt, std::nullopt, 0}},
  };
  for (const auto& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // Each scenario gets its own folder and program, so no clock time, counter or exit status
    // carries over. The folder is declared first and therefore outlives the program.
    testing::TempDataHome home;
    testing::HeadlessProgram run;
    ASSERT_TRUE(run.shell.start());
    auto& app = run.program.app();
    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
      switch (scenario.steps[i]) {
        case Step::Quit:
          request_quit(app);
          break;
        case Step::CloseMain:
          run.shell.send_window_event("main", WindowEvent::CloseRequested);
          break;
        case Step::CloseWidget:
          run.shell.send_window_event("widget", WindowEvent::CloseRequested);
          break;
        case Step::FinishQuit:
          // A failed assertion here returns from the whole test, so later scenarios do not run.
          ASSERT_TRUE(run.shell.invoke("main", "finish_close", {{"quit", true}}));
          break;
        case Step::Wait1s:
          run.shell.advance(1s);
          break;
        case Step::Wait4999ms:
          run.shell.advance(4999ms);
          break;
        case Step::Wait1ms:
          run.shell.advance(1ms);
          break;
      }
      EXPECT_EQ(run.shell.exit_status(), scenario.exits[i]) << "after step " << i;
    }
  }
}

TEST_F(SystemQuit, QuitShowsTheMainWindowAndTellsEveryPage) {
  // Hidden first, so that being visible below can only come from the quit request.
  ASSERT_TRUE(invoke("finish_close", {{"quit", false}}));
  ASSERT_FALSE(main_visible());
  request_quit(app());
  EXPECT_TRUE(main_visible());
  EXPECT_EQ(app().state.quit_watch.requested.load(), 1u);
  auto events = events_named(kQuitRequestedEvent);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].label, "");
  EXPECT_EQ(events[0].payload, nullptr);
}

TEST_F(SystemQuit, CloseRequestIsRefusedAndPassedToItsPage) {
  // Two requests before one close show that `answered` catches up with `requested`: it goes to 2,
  // not 1.
  request_quit(app());
  request_quit(app());
  shell().send_window_event("main", WindowEvent::CloseRequested);
  EXPECT_TRUE(main_visible());
  EXPECT_EQ(app().state.quit_watch.answered.load(), 2u);
  auto events = events_named(kCloseRequestedEvent);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].label, "main");
  // The page asking its own window to close takes the same road.
  ASSERT_TRUE(invoke("window_close"));
  EXPECT_EQ(events_named(kCloseRequestedEvent).size(), 2u);
  EXPECT_TRUE(main_visible());
}

TEST_F(SystemQuit, FinishCloseWithoutQuitHidesTheWindowAndTheProgramGoesOn) {
  for (int time = 0; time < 2; ++time) {  // hiding a hidden window succeeds too
    auto answer = invoke("finish_close", {{"quit", false}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(std::get<Json>(*answer), nullptr);
    EXPECT_FALSE(main_visible());
  }
  EXPECT_FALSE(shell().exit_status());
  EXPECT_TRUE(shell().tray());
}

TEST_F(SystemQuit, FinishCloseWithoutTrayHostMinimisesTheWindowInstead) {
  // With no tray to fetch a hidden window back from, `finish_close` leaves it visible and
  // minimised.
  shell().set_tray_host(false);
  ASSERT_TRUE(invoke("finish_close", {{"quit", false}}));
  EXPECT_TRUE(main_visible());
  EXPECT_TRUE(shell().window("main")->minimized);
  shell().select_menu_item("show");  // the window list brings it back as the tray would
  EXPECT_FALSE(shell().window("main")->minimized);
  EXPECT_FALSE(shell().exit_status());
}

TEST(SystemQuitWithoutWindow, FinishCloseNeedsTheMainWindow) {
  testing::TempDataHome home;
  testing::HeadlessProgram run;  // not set up: no window exists
  auto answer = run.shell.invoke("main", "finish_close", {{"quit", false}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Main window is unavailable.");
  auto buttons = run.shell.invoke("main", "set_window_buttons", {{"visible", false}});
  ASSERT_FALSE(buttons);
  EXPECT_EQ(buttons.error(), "Main window is unavailable.");
}

TEST_F(SystemQuit, WindowButtonsChangeOnTheMainWindowOnly) {
  ASSERT_TRUE(invoke("set_window_buttons", {{"visible", false}}));
  EXPECT_FALSE(shell().window("main")->buttons_visible);
  ASSERT_TRUE(invoke("set_window_buttons", {{"visible", true}}));
  EXPECT_TRUE(shell().window("main")->buttons_visible);
}

TEST_F(SystemQuit, ReopenShowsRestoresAndFocusesTheMainWindow) {
  // Minimised and then hidden, so the reopen has two separate states to undo.
  ASSERT_TRUE(invoke("window_minimize"));
  ASSERT_TRUE(invoke("finish_close", {{"quit", false}}));
  shell().send_run_event(shell::RunEvent::Reopen);
  shell().pump();
  auto* main = shell().window("main");
  EXPECT_TRUE(main->visible);
  EXPECT_FALSE(main->minimized);
  EXPECT_TRUE(main->focused);
}

}  // namespace
}  // namespace vellacor::system
