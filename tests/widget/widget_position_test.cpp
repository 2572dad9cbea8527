#include <gtest/gtest.h>

#include <system_error>
#include <thread>

#include "widget_fixture.hpp"

namespace vellacor::widget {
namespace {

// The saver's threads are started through the test, so each is joined before the program
// goes away.
class WidgetPosition : public WidgetTest {
 protected:
  void SetUp() override {
    start();
    state().saver.start = [this](std::function<void()> body) {
      ++starts_;
      savers_.emplace_back(std::move(body));
    };
  }

  void join_savers() {
    for (auto& saver : savers_) saver.join();
    savers_.clear();
  }

  int starts_ = 0;
  std::vector<std::jthread> savers_;
};

TEST_F(WidgetPosition, MovesWhileSwitchedOffChangeNothing) {
  on_window_moved(app(), 10, 20);
  EXPECT_EQ(position(), std::nullopt);
  EXPECT_EQ(state().moves.load(), 0u);
  EXPECT_EQ(starts_, 0);
}

TEST_F(WidgetPosition, ParkedAndRepeatedPositionsDoNotCount) {
  state().saver.pause = [](std::chrono::milliseconds) {};
  switch_on_in_memory();
  on_window_moved(app(), -32'000, -32'000);
  on_window_moved(app(), 10, -30'000);
  EXPECT_EQ(position(), std::nullopt);
  EXPECT_EQ(state().moves.load(), 0u);

  on_window_moved(app(), -29'999, 5);
  on_window_moved(app(), -29'999, 5);
  EXPECT_EQ(position(), (Position{-29'999, 5}));
  EXPECT_EQ(state().moves.load(), 1u);
  join_savers();
  EXPECT_EQ(settings_bytes(), R"({"enabled":true,"x":-29999,"y":5})");
}

// Moves every 100 ms for two seconds, replayed in stepped time: the saver's pause lets the
// moves due within it happen before it returns.
TEST_F(WidgetPosition, AStreamOfMovesIsWrittenOnceAfterAQuietPeriod) {
  switch_on_in_memory();
  std::vector<std::pair<int, Position>> moves;
  for (int at = 0; at <= 2000; at += 100) moves.push_back({at, Position{at, -at}});
  std::size_t next = 1;
  int now = 0;
  bool written_early = false;
  state().saver.pause = [&](std::chrono::milliseconds period) {
    written_early = written_early || fs::exists(settings_file());
    int until = now + static_cast<int>(period.count());
    for (; next < moves.size() && moves[next].first <= until; ++next) {
      now = moves[next].first;
      on_window_moved(app(), moves[next].second.x, moves[next].second.y);
    }
    now = until;
  };

  on_window_moved(app(), moves[0].second.x, moves[0].second.y);
  join_savers();

  EXPECT_EQ(starts_, 1);
  EXPECT_FALSE(written_early);
  EXPECT_EQ(next, moves.size());
  EXPECT_GE(now - 2000, 600);
  EXPECT_LE(now - 2000, 1200);
  EXPECT_EQ(settings_bytes(), R"({"enabled":true,"x":2000,"y":-2000})");
  EXPECT_FALSE(state().saver_waiting.load());
}

TEST_F(WidgetPosition, AMoveAfterTheSaverFinishedStartsAnother) {
  state().saver.pause = [](std::chrono::milliseconds) {};
  switch_on_in_memory();
  on_window_moved(app(), 1, 1);
  join_savers();
  on_window_moved(app(), 2, 2);
  join_savers();
  EXPECT_EQ(starts_, 2);
  EXPECT_EQ(settings_bytes(), R"({"enabled":true,"x":2,"y":2})");
}

TEST_F(WidgetPosition, ASaverThatCannotStartLeavesThePositionForTheNextMoveOrSwitch) {
  state().saver.start = [this](std::function<void()>) {
    ++starts_;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  switch_on_in_memory();
  on_window_moved(app(), 3, 4);
  on_window_moved(app(), 5, 6);
  EXPECT_EQ(starts_, 2);
  EXPECT_FALSE(fs::exists(settings_file()));

  EXPECT_TRUE(is_value(invoke("set_desktop_widget", {{"enabled", false}}), nullptr));
  EXPECT_EQ(settings_bytes(), R"({"enabled":false,"x":5,"y":6})");
}

TEST_F(WidgetPosition, APositionWrittenByTheSaverIsRestoredAtTheNextStart) {
  state().saver.pause = [](std::chrono::milliseconds) {};
  switch_on_in_memory();
  on_window_moved(app(), -640, 480);
  join_savers();

  testing::HeadlessProgram next_run;
  ASSERT_TRUE(next_run.shell.start().has_value());
  auto settings = next_run.program.app().state.widget_state.settings.take();
  EXPECT_EQ((*settings)->position, (Position{-640, 480}));
  EXPECT_FALSE((*settings)->enabled);
}

}  // namespace
}  // namespace vellacor::widget
