/*
 * Sends actions from the widget window and checks what reaches the main window. An action passes
 * two checks: its JSON shape, where a failure says what was expected, and then the rules of its
 * kind, where a failure gives one fixed text. `new`, `open` and `toggle` are relayed as a
 * `desktop-widget-action` event, and the first two also show the main window; `hide` is carried
 * out by the widget switch and is not relayed.
 */
#include <gtest/gtest.h>

#include "widget_fixture.hpp"

namespace vellacor::widget {
namespace {

constexpr char kUnknownAction[] = "Unknown widget action.";
constexpr char kArgumentError[] = "invalid args `action` for command `desktop_widget_action`: ";

class WidgetAction : public WidgetTest {
 protected:
  // The main window is visible after the start, so it is hidden here to let a test see whether an
  // action brought it up.
  void SetUp() override {
    start();
    ASSERT_TRUE(shell().hide_window("main").has_value());
  }
  // Calls as the `widget` window, unlike the fixture's default of `main`.
  shell::Answer act(Json action) {
    return invoke("desktop_widget_action", {{"action", std::move(action)}}, "widget");
  }
  bool main_visible() { return shell().window("main")->visible; }
};

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct RelayCase {
  Json action;
  Json relayed;
  bool brings_main_forward;
};

TEST_F(WidgetAction, ValidActionsReachTheMainWindowWithAllThreeMembers) {
  const std::string longest(200, 'a');
  // A missing `taskId` or `date` is relayed as null and an unknown member such as `extra` is
  // dropped. Dates are checked for shape only, so `2024-13-45` passes. A `taskId` may be 200 bytes
  // long, and the no-break space `c2 a0` lies just past the refused controls, which end at `c2
  // 9f`.
  const RelayCase cases[] = {
      {{{"kind", "new"}}, {{"kind", "new"}, {"taskId", nullptr}, {"date", nullptr}}, true},
      {{{"kind", "new"}, {"taskId", nullptr}, {"date", nullptr}},
       {{"kind", "new"}, {"taskId", nullptr}, {"date", nullptr}},
       true},
      {{{"kind", "open"}}, {{"kind", "open"}, {"taskId", nullptr}, {"date", nullptr}}, true},
      {{{"kind", "open"}, {"taskId", "t1"}, {"date", "2024-13-45"}},
       {{"kind", "open"}, {"taskId", "t1"}, {"date", "2024-13-45"}},
       true},
      {{{"kind", "toggle"}, {"taskId", "t1"}, {"date", nullptr}},
       {{"kind", "toggle"}, {"taskId", "t1"}, {"date", nullptr}},
       false},
      {{{"kind", "toggle"}, {"taskId", longest}, {"date", "2025-01-31"}, {"extra", 1}},
       {{"kind", "toggle"}, {"taskId", longest}, {"date", "2025-01-31"}},
       false},
      {{{"kind", "toggle"},
        {"taskId",
         "任務\xc2\xa0"
         "한"}},
       {{"kind", "toggle"},
        {"taskId",
         "任務\xc2\xa0"
         "한"},
        {"date", nullptr}},
       false},
  };
  for (const auto& relay : cases) {
    SCOPED_TRACE(relay.action.dump());
    // An earlier `open` or `new` case may have shown the window.
    ASSERT_TRUE(shell().hide_window("main").has_value());
    std::size_t before = events_named("desktop-widget-action").size();
    auto answer = act(relay.action);
    EXPECT_TRUE(is_value(answer, nullptr)) << rejection(answer);
    auto sent = events_named("desktop-widget-action");
    // Events pile up over the cases, so the count is compared with the one before; the assertion
    // also keeps `back()` off an empty list.
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().label, "main");
    EXPECT_EQ(sent.back().payload, relay.relayed);
    EXPECT_EQ(main_visible(), relay.brings_main_forward);
  }
}

TEST_F(WidgetAction, ActionsOutsideTheirKindsRulesAreRefusedAndNotRelayed) {
  // `new` and `hide` take neither a task nor a date, and `toggle` needs a task. A date is four,
  // two and two ASCII digits joined by hyphens, so full-width digits and slashes fail. Kinds are
  // matched with their case.
  const Json cases[] = {
      {{"kind", "new"}, {"taskId", "t1"}},
      {{"kind", "new"}, {"date", "2024-05-06"}},
      {{"kind", "hide"}, {"date", "2024-05-06"}},
      {{"kind", "hide"}, {"taskId", "t1"}},
      {{"kind", "toggle"}},
      {{"kind", "toggle"}, {"taskId", nullptr}, {"date", "2024-05-06"}},
      {{"kind", "toggle"}, {"taskId", "t1"}, {"date", "2024-5-6"}},
      {{"kind", "open"}, {"date", "2024/05/06"}},
      {{"kind", "open"}, {"date", "2024-05-066"}},
      {{"kind", "open"}, {"date", "２０２４-05-06"}},
      {{"kind", "open"}, {"date", ""}},
      {{"kind", "open"}, {"taskId", ""}},
      {{"kind", "open"}, {"taskId", std::string(201, 'a')}},
      {{"kind", "open"}, {"taskId", repeated("任", 67)}},  // 67 characters, 201 bytes
      {{"kind", "toggle"}, {"taskId", "t\t1"}},
      {{"kind", "toggle"},
       {"taskId",
        "t\xc2\x85"
        "1"}},
      {{"kind", "toggle"},
       {"taskId",
        "t\x7f"
        "1"}},
      {{"kind", "toggle"},
       {"taskId",
        "t\xc2\x9f"
        "1"}},
      {{"kind", "Open"}},
      {{"kind", "close"}},
      {{"kind", ""}},
  };
  for (const auto& action : cases) {
    SCOPED_TRACE(action.dump());
    EXPECT_EQ(rejection(act(action)), kUnknownAction);
  }
  // Checked once after the loop, since a stray relay or write by any case would still show here.
  EXPECT_TRUE(events_named("desktop-widget-action").empty());
  EXPECT_FALSE(main_visible());
  EXPECT_FALSE(fs::exists(settings_file()));
}

TEST_F(WidgetAction, MalformedActionsGetTheArgumentError) {
  const std::pair<Json, std::string> cases[] = {
      {"open", "invalid type: string, expected an object"},
      {nullptr, "invalid type: null, expected an object"},
      {Json::object(), "missing field `kind`"},
      {{{"kind", 5}}, "invalid type for field `kind`: number, expected a string"},
      {{{"kind", nullptr}}, "invalid type for field `kind`: null, expected a string"},
      {{{"kind", "open"}, {"taskId", 5}},
       "invalid type for field `taskId`: number, expected a string or null"},
      {{{"kind", "open"}, {"date", true}},
       "invalid type for field `date`: boolean, expected a string or null"},
  };
  for (const auto& [action, reason] : cases) {
    EXPECT_EQ(rejection(act(action)), kArgumentError + reason);
  }
  // Leaving out `action` altogether is worded differently from passing null.
  EXPECT_EQ(
      rejection(invoke("desktop_widget_action", Json::object(), "widget")),
      std::string(kArgumentError) + "command desktop_widget_action missing required key action");
  EXPECT_TRUE(events_named("desktop-widget-action").empty());
}

TEST_F(WidgetAction, HideSwitchesTheWidgetOffWithoutRelayingTheAction) {
  // Set in memory only, so the file read below must have been written by `hide`.
  switch_on_in_memory();
  EXPECT_TRUE(is_value(act({{"kind", "hide"}}), nullptr));
  EXPECT_FALSE(get_desktop_widget(app()));
  EXPECT_EQ(settings_bytes(), R"({"enabled":false,"x":null,"y":null})");
  EXPECT_EQ(events_named("desktop-widget-changed").size(), 1u);
  EXPECT_TRUE(events_named("desktop-widget-action").empty());
  EXPECT_FALSE(main_visible());
}

TEST_F(WidgetAction, HideAnswersTheSwitchsError) {
  // `hide` depends on the same operation lock as `set_desktop_widget` and hands its error on.
  damage(state().operation);
  EXPECT_EQ(rejection(act({{"kind", "hide"}})), kWidgetUnavailable);
}

TEST(WidgetActionWithoutMainWindow, RelayAnswersThatVellacorDidNotRespond) {
  testing::TempDataHome home;
  testing::HeadlessProgram run;
  for (const char* kind : {"open", "new"}) {
    auto answer =
        run.shell.invoke("widget", "desktop_widget_action", {{"action", {{"kind", kind}}}});
    EXPECT_EQ(rejection(answer), "Vellacor did not respond.");
  }
  EXPECT_TRUE(run.shell.events().empty());
}

}  // namespace
}  // namespace vellacor::widget
