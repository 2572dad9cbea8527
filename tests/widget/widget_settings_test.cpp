/*
 * Checks how the widget's settings file is read, kept and written. `load` takes a position only
 * from a wholly valid file and otherwise ends with none, `restore` leaves the widget off, and
 * `persist` writes the state held in memory. Tests that need a file in place store it before
 * `start`, or call `load` without starting at all.
 */
#include <gtest/gtest.h>

#include "widget_fixture.hpp"

namespace vellacor::widget {
namespace {

using WidgetSettings = WidgetTest;

struct StoredCase {
  std::string bytes;
  std::optional<Position> position;
};

TEST_F(WidgetSettings, LoadTakesOnlyAUsablePositionWithinReach) {
  const std::string kept = R"({"x":5,"y":6})";
  // Both coordinates must be whole numbers strictly between -1000000 and 1000000. One bad part
  // spoils the file: a repeated top-level key, a wrong type for `enabled` or text after the
  // object. Unknown keys are passed over, even with repeats inside them. `kept` is 13 bytes, so
  // 4083 spaces fill the limit of 4096 and one more breaks it.
  const StoredCase cases[] = {
      {R"({"enabled":true,"x":999999,"y":-999999})", Position{999999, -999999}},
      {R"({"x":1000000,"y":0})", std::nullopt},
      {R"({"x":0,"y":-1000000})", std::nullopt},
      {R"({"x":5})", std::nullopt},
      {R"({"x":5,"y":null})", std::nullopt},
      {R"({"enabled":false,"x":null,"y":null})", std::nullopt},
      {R"({"y":6,"note":[1,{"x":1,"x":2}],"x":5})", Position{5, 6}},
      {" " + kept + "\n", Position{5, 6}},
      {R"({"x":5,"y":6,"x":7})", std::nullopt},
      {R"({"x":5.0,"y":6})", std::nullopt},
      {R"({"x":"5","y":6})", std::nullopt},
      {R"({"x":2147483648,"y":6})", std::nullopt},
      {R"({"enabled":"yes","x":5,"y":6})", std::nullopt},
      {R"({"enabled":null,"x":5,"y":6})", std::nullopt},
      {kept + "x", std::nullopt},
      {kept + kept, std::nullopt},
      {"[5,6]", std::nullopt},
      {"", std::nullopt},
      {kept + std::string(4096 - kept.size(), ' '), Position{5, 6}},
      {kept + std::string(4097 - kept.size(), ' '), std::nullopt},
  };
  for (const auto& stored : cases) {
    SCOPED_TRACE(stored.bytes.substr(0, 60));
    store_settings(stored.bytes);
    // All cases load into one program, so a refused file also has to clear the position of the
    // case before.
    load(app());
    EXPECT_EQ(position(), stored.position);
    EXPECT_FALSE(get_desktop_widget(app()));
    EXPECT_EQ(settings_bytes(), stored.bytes);  // loading never writes
  }
}

TEST_F(WidgetSettings, LoadForgetsAnEarlierPositionWhenTheFileIsGoneOrNotAFile) {
  store_settings(R"({"x":5,"y":6})");
  load(app());
  ASSERT_EQ(position(), (Position{5, 6}));
  fs::remove(settings_file());
  // A folder under the file's name exists but cannot be read as a file.
  fs::create_directory(settings_file());
  load(app());
  EXPECT_EQ(position(), std::nullopt);
}

TEST_F(WidgetSettings, FirstStartWithoutAFileWritesNothing) {
  start();
  EXPECT_TRUE(is_value(invoke("get_desktop_widget"), false));
  EXPECT_EQ(position(), std::nullopt);
  EXPECT_FALSE(fs::exists(settings_file()));
}

TEST_F(WidgetSettings, StoredSwitchOnIsDiscardedAtStartAndThePositionKept) {
  const std::string stored = R"({"enabled":true,"x":-12,"y":34})";
  store_settings(stored);
  start();
  EXPECT_TRUE(is_value(invoke("get_desktop_widget"), false));
  EXPECT_EQ(position(), (Position{-12, 34}));
  // The file still says `true`: the start switches off in memory alone.
  EXPECT_EQ(settings_bytes(), stored);
  EXPECT_TRUE(events_named("desktop-widget-changed").empty());
}

TEST_F(WidgetSettings, RestoreSwitchesOffWhatIsOn) {
  start();
  switch_on_in_memory();
  restore(app());
  EXPECT_FALSE(get_desktop_widget(app()));
  EXPECT_FALSE(fs::exists(settings_file()));
}

TEST_F(WidgetSettings, PersistWritesOneCompactObjectInKeyOrder) {
  start();
  ASSERT_TRUE(persist(app()).has_value());
  EXPECT_EQ(settings_bytes(), R"({"enabled":false,"x":null,"y":null})");
  {
    // The block gives the lock back before `persist` runs. The lowest int is written as a
    // subtraction because 2147483648 itself does not fit an int. `load` would refuse these values;
    // `persist` writes them all the same.
    auto settings = state().settings.take();
    (*settings)->position = Position{-2147483647 - 1, 2147483647};
  }
  ASSERT_TRUE(persist(app()).has_value());
  EXPECT_EQ(settings_bytes(), R"({"enabled":false,"x":-2147483648,"y":2147483647})");
  EXPECT_FALSE(fs::exists(home_.data_folder() / "desktop-widget.pending"));
}

TEST_F(WidgetSettings, PersistRefusesWhileTheFileLockIsDamaged) {
  start();
  damage(state().file);
  auto written = persist(app());
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), kWidgetUnavailable);
  EXPECT_FALSE(fs::exists(settings_file()));
}

TEST_F(WidgetSettings, PathFollowsTheDataFolder) {
  auto path = settings_path();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, settings_file());
}

}  // namespace
}  // namespace vellacor::widget
