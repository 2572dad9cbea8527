/*
 * Feeds window moves to the widget and checks when its position reaches the settings file. A move
 * that counts updates the position in memory, raises `moves` and sets `saver_waiting`; a
 * background saver writes the file once the moves have paused, then clears the flag so that a
 * later move can start another. Switching off writes at once, and a fresh start reads the position
 * back.
 */
#include <gtest/gtest.h>

#include "widget_fixture.hpp"

namespace vellacor::widget {
namespace {

using std::chrono::milliseconds;

// The saver sleeps on the headless shell's clock, which moves only when a test advances it.
class WidgetPosition : public WidgetTest {
 protected:
  void SetUp() override {
    // The start leaves the widget off, and moves are ignored while it is off, so switching on has
    // to come second.
    start();
    switch_on_in_memory();
  }
};

TEST_F(WidgetPosition, MovesWhileSwitchedOffChangeNothing) {
  restore(app());
  ASSERT_FALSE(get_desktop_widget(app()));
  on_window_moved(app(), 10, 20);
  EXPECT_EQ(position(), std::nullopt);
  EXPECT_EQ(state().moves.load(), 0u);
  EXPECT_FALSE(state().saver_waiting.load());
}

TEST_F(WidgetPosition, ParkedAndRepeatedPositionsDoNotCount) {
  on_window_moved(app(), -32'000, -32'000);
  // One coordinate at -30000 is enough to ignore a move; -29999 already counts.
  on_window_moved(app(), 10, -30'000);
  EXPECT_EQ(position(), std::nullopt);
  EXPECT_EQ(state().moves.load(), 0u);

  on_window_moved(app(), -29'999, 5);
  on_window_moved(app(), -29'999, 5);
  EXPECT_EQ(position(), (Position{-29'999, 5}));
  EXPECT_EQ(state().moves.load(), 1u);
  shell().advance(milliseconds(600));
  EXPECT_EQ(settings_bytes(), R"({"enabled":true,"x":-29999,"y":5})");
}

TEST_F(WidgetPosition, AStreamOfMovesIsWrittenOnceAfterAQuietPeriod) {
  int now = 0;
  std::optional<int> written_at;
  auto step = [&] {
    shell().advance(milliseconds(100));
    now += 100;
    if (!written_at && fs::exists(settings_file())) written_at = now;
  };
  // Moves come at 0, 100 and so on up to 2000 ms, each too soon after the last for a quiet period.
  // When the loop ends `now` is 2100.
  for (; now <= 2000;) {
    on_window_moved(app(), now, -now);
    EXPECT_TRUE(state().saver_waiting.load());
    step();
  }
  while (now < 4000) step();

  ASSERT_TRUE(written_at.has_value());
  // The write must fall between 2600 and 3200 ms; one made during the stream would fail the lower
  // limit.
  EXPECT_GE(*written_at - 2000, 600);
  EXPECT_LE(*written_at - 2000, 1200);
  EXPECT_EQ(settings_bytes(), R"({"enabled":true,"x":2000,"y":-2000})");
  EXPECT_FALSE(state().saver_waiting.load());

  // Nothing is left waiting to write again.
  fs::remove(settings_file());
  shell().advance(milliseconds(5000));
  EXPECT_FALSE(fs::exists(settings_file()));
}

TEST_F(WidgetPosition, AMoveAfterTheSaverWroteStartsAnother) {
  on_window_moved(app(), 1, 1);
  shell().advance(milliseconds(600));
  EXPECT_EQ(settings_bytes(), R"({"enabled":true,"x":1,"y":1})");
  on_window_moved(app(), 2, 2);
  EXPECT_TRUE(state().saver_waiting.load());
  shell().advance(milliseconds(600));
  EXPECT_EQ(settings_bytes(), R"({"enabled":true,"x":2,"y":2})");
}

TEST_F(WidgetPosition, AMoveStartsASaverAgainAfterOneCouldNotStart) {
  // The position is still kept in memory, but the flag must be false again, or the next move would
  // count on a saver that does not exist.
  shell().refuse_threads(true);
  on_window_moved(app(), 3, 4);
  EXPECT_EQ(position(), (Position{3, 4}));
  EXPECT_FALSE(state().saver_waiting.load());

  shell().refuse_threads(false);
  on_window_moved(app(), 5, 6);
  EXPECT_TRUE(state().saver_waiting.load());
  shell().advance(milliseconds(600));
  EXPECT_EQ(settings_bytes(), R"({"enabled":true,"x":5,"y":6})");
}

TEST_F(WidgetPosition, SwitchingOffWritesAPositionTheSaverHasNotWrittenYet) {
  on_window_moved(app(), 5, 6);
  EXPECT_TRUE(is_value(invoke("set_desktop_widget", {{"enabled", false}}), nullptr));
  EXPECT_EQ(settings_bytes(), R"({"enabled":false,"x":5,"y":6})");
}

TEST_F(WidgetPosition, AWrittenPositionIsRestoredAtTheNextStart) {
  on_window_moved(app(), -640, 480);
  shell().advance(milliseconds(600));

  // Shares `home_` with the first run, so it reads the file that run wrote.
  testing::HeadlessProgram next_run;
  ASSERT_TRUE(next_run.shell.start().has_value());
  auto settings = next_run.program.app().state.widget_state.settings.take();
  EXPECT_EQ((*settings)->position, (Position{-640, 480}));
  EXPECT_FALSE((*settings)->enabled);
}

}  // namespace
}  // namespace vellacor::widget
