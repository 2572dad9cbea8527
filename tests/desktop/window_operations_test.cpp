/*
 * Drives the window commands the way a page does, by name and with JSON arguments, and checks the
 * answers and the headless window's recorded state. The calling window is the one the command acts
 * on, so the label given to invoke decides the target. Sizes are set in logical units and read
 * back in physical pixels, which at the scale factor 2 used here doubles them. Wrong arguments
 * must be answered with an exact error text.
 */
#include "desktop/window_operations.hpp"

#include "desktop/desktop_fixture.hpp"

namespace vellacor::desktop {
namespace {

using Json = nlohmann::json;

class DesktopWindowOps : public testing::DesktopTest {
 protected:
  // Runs a command that is expected to succeed. A failure is recorded and gives a null value so
  // that the test goes on; since many commands also answer null on success, the check in here is
  // what tells the two apart.
  Json value(const std::string& operation, Json args = Json::object()) {
    auto answer = invoke(operation, std::move(args));
    EXPECT_TRUE(answer) << operation << ": " << (answer ? "" : answer.error());
    return answer ? std::get<Json>(*answer) : Json();
  }
};

TEST_F(DesktopWindowOps, SizesPositionsAndStatesOfTheCallingWindow) {
  EXPECT_EQ(value("window_set_min_size", {{"width", 180}, {"height", 210}}), nullptr);
  // The width 180 becomes 360 at scale 2. The height 210.4 reads back as 420, not 421, so the
  // fraction is not rounded up after scaling.
  EXPECT_EQ(value("window_set_size", {{"width", 180}, {"height", 210.4}}), nullptr);
  EXPECT_EQ(value("window_inner_size"),
            (Json{{"width", 360}, {"height", 420}, {"scaleFactor", 2.0}}));
  // Unlike sizes, positions are not scaled: 100 and -40 come back unchanged, and a negative
  // coordinate is valid.
  EXPECT_EQ(value("window_set_position", {{"x", 100}, {"y", -40}}), nullptr);
  EXPECT_EQ(value("window_outer_bounds"),
            (Json{{"x", 100}, {"y", -40}, {"width", 360}, {"height", 420}}));
  EXPECT_EQ(value("window_work_area"),
            (Json{{"x", 0}, {"y", 50}, {"width", 2880}, {"height", 1750}}));
  EXPECT_EQ(value("window_is_maximized"), false);
  value("window_toggle_maximize");
  EXPECT_EQ(value("window_is_maximized"), true);
  value("window_unmaximize");
  EXPECT_EQ(value("window_is_maximized"), false);
  value("window_maximize");
  EXPECT_EQ(value("window_is_maximized"), true);
  value("window_set_always_on_top", {{"onTop", true}});
  value("window_start_dragging");
  value("window_minimize");
  // These commands answer nothing useful, so their effect is read from the headless window itself.
  auto* main = shell().window("main");
  EXPECT_TRUE(main->always_on_top);
  EXPECT_EQ(main->drags, 1);
  EXPECT_TRUE(main->minimized);
  EXPECT_EQ(value("event_listen", {{"event", "desktop-quit-requested"}}), nullptr);
  EXPECT_EQ(value("event_unlisten", {{"event", "desktop-quit-requested"}}), nullptr);
}

TEST_F(DesktopWindowOps, ArgumentsAreChecked) {
  struct Case {
    const char* operation;
    Json args;
    const char* error;
  };
  // Each row has one fault, and any other argument in it is valid, so the error can name only that
  // key. The rows cover a wrong type, a missing key, and a number of the right type that is out of
  // range.
  const Case cases[] = {
      {"window_set_size",
       {{"width", "wide"}, {"height", 1}},
       "invalid args `width` for command `window_set_size`: invalid type: string \"wide\", "
       "expected f64"},
      {"window_set_size",
       {{"width", 1}},
       "invalid args `height` for command `window_set_size`: command window_set_size missing "
       "required key height"},
      {"window_set_min_size",
       {{"width", -1}, {"height", 1}},
       "invalid args `width` for command `window_set_min_size`: invalid value, expected a size"},
      {"window_set_position",
       {{"x", true}, {"y", 1}},
       "invalid args `x` for command `window_set_position`: invalid type: boolean `true`, "
       "expected f64"},
      {"window_set_always_on_top", Json::object(),
       "invalid args `onTop` for command `window_set_always_on_top`: command "
       "window_set_always_on_top missing required key onTop"},
      {"event_listen",
       {{"event", 1}},
       "invalid args `event` for command `event_listen`: invalid type: integer `1`, expected a "
       "string"},
  };
  for (const auto& c : cases) {
    auto answer = invoke(c.operation, c.args);
    ASSERT_FALSE(answer) << c.operation;
    EXPECT_EQ(answer.error(), c.error);
  }
  // Rejected calls must not change the window halfway: its width is still the configured one.
  EXPECT_EQ(shell().window("main")->width, config::main_window().width);
}

TEST_F(DesktopWindowOps, AWindowThatDoesNotExistIsReported) {
  // The third argument is the calling window, and no window with that label is open in this test.
  auto answer = invoke("window_inner_size", Json::object(), "widget");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "window not found");
}

}  // namespace
}  // namespace vellacor::desktop
