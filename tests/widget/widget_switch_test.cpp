/*
 * Switches the widget on and off and checks the answer, the file and the event that follow. These
 * tests expect a platform other than Windows, so switching on ends in a refusal, yet like
 * switching off it writes the settings and tells the main window. Locks are damaged one at a time
 * to show how far a switch gets: the operation and settings locks stop it before the write, while
 * the file lock only fails the write.
 */
#include <gtest/gtest.h>

#include "widget_fixture.hpp"

namespace vellacor::widget {
namespace {

using WidgetSwitch = WidgetTest;

constexpr char kOffWithoutPosition[] = R"({"enabled":false,"x":null,"y":null})";

TEST_F(WidgetSwitch, SwitchingOnIsRefusedButStillWritesAndTellsTheMainWindow) {
  // Stored as on and refused when switched on, the file ends as off with its position untouched.
  store_settings(R"({"enabled":true,"x":40,"y":-7})");
  start();
  auto answer = invoke("set_desktop_widget", {{"enabled", true}});
  EXPECT_EQ(rejection(answer), kNotOnWindows);
  EXPECT_EQ(settings_bytes(), R"({"enabled":false,"x":40,"y":-7})");
  auto changed = events_named("desktop-widget-changed");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].label, "main");
  EXPECT_EQ(changed[0].payload, false);
  EXPECT_TRUE(is_value(invoke("get_desktop_widget"), false));
}

TEST_F(WidgetSwitch, SwitchingOffWithoutAWidgetWindowAnswersNullAndCreatesTheFile) {
  start();
  EXPECT_TRUE(is_value(invoke("set_desktop_widget", {{"enabled", false}}), nullptr));
  EXPECT_EQ(settings_bytes(), kOffWithoutPosition);
  EXPECT_EQ(events_named("desktop-widget-changed").size(), 1u);
}

TEST_F(WidgetSwitch, SwitchingOffAnswersTheWriteErrorButStillSwitchesOffAndTells) {
  start();
  switch_on_in_memory();
  // A plain file in the folder's place makes creating the folder fail. The temporary stream closes
  // at the end of its statement, so the file is there before the command runs.
  fs::remove_all(home_.data_folder());
  std::ofstream(home_.data_folder()) << "a file where the data folder belongs";
  auto off = invoke("set_desktop_widget", {{"enabled", false}});
  EXPECT_EQ(rejection(off), "Storage folder could not be created.");
  // The failed write stops neither the switch in memory nor the event.
  EXPECT_FALSE(get_desktop_widget(app()));
  EXPECT_EQ(events_named("desktop-widget-changed").size(), 1u);
  // Switching on reports its own refusal, not the write's.
  EXPECT_EQ(rejection(invoke("set_desktop_widget", {{"enabled", true}})), kNotOnWindows);
}

TEST_F(WidgetSwitch, ArgumentMustBeABoolean) {
  start();
  EXPECT_EQ(rejection(invoke("set_desktop_widget", {{"enabled", "false"}})),
            "invalid args `enabled` for command `set_desktop_widget`: invalid type: string "
            "\"false\", expected a boolean");
  EXPECT_FALSE(fs::exists(settings_file()));
}

TEST_F(WidgetSwitch, DamagedOperationLockRefusesEverySwitchAndChangesNothing) {
  start();
  damage(state().operation);
  for (bool enabled : {true, false}) {
    EXPECT_EQ(rejection(invoke("set_desktop_widget", {{"enabled", enabled}})), kWidgetUnavailable);
  }
  EXPECT_FALSE(fs::exists(settings_file()));
  EXPECT_TRUE(events_named("desktop-widget-changed").empty());
}

TEST_F(WidgetSwitch, DamagedSettingsLockRefusesSwitchesAndReadsAsOff) {
  start();
  switch_on_in_memory();
  damage(state().settings);
  // Reading does not report the damage: it answers off although the widget was on.
  EXPECT_TRUE(is_value(invoke("get_desktop_widget"), false));
  EXPECT_EQ(rejection(invoke("set_desktop_widget", {{"enabled", false}})), kWidgetUnavailable);
  EXPECT_FALSE(fs::exists(settings_file()));
  EXPECT_TRUE(events_named("desktop-widget-changed").empty());
}

TEST_F(WidgetSwitch, DamagedFileLockFailsTheWriteOfASwitchOff) {
  start();
  damage(state().file);
  EXPECT_EQ(rejection(invoke("set_desktop_widget", {{"enabled", false}})), kWidgetUnavailable);
  EXPECT_EQ(rejection(invoke("set_desktop_widget", {{"enabled", true}})), kNotOnWindows);
  // Both attempts tell the main window, though one failed to write and the other was refused.
  EXPECT_EQ(events_named("desktop-widget-changed").size(), 2u);
}

TEST_F(WidgetSwitch, TrayToggleSwitchesInTheBackground) {
  start();
  toggle(app());
  // The switch runs in the background, so the file is read only after the event that ends the
  // work.
  ASSERT_TRUE(await_event("desktop-widget-changed"));
  EXPECT_EQ(settings_bytes(), kOffWithoutPosition);
}

TEST_F(WidgetSwitch, CloseRequestOfTheWidgetWindowSwitchesItOff) {
  start();
  switch_on_in_memory();
  // The close request is handled in the background as well, hence the wait for the event before
  // the state is read.
  shell().send_window_event("widget", shell::WindowEvent::CloseRequested);
  ASSERT_TRUE(await_event("desktop-widget-changed"));
  EXPECT_FALSE(get_desktop_widget(app()));
  EXPECT_EQ(settings_bytes(), kOffWithoutPosition);
}

}  // namespace
}  // namespace vellacor::widget
