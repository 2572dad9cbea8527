/*
 * Publishes summaries from the main window and reads them back as the widget window. The last
 * accepted summary stays in memory behind a lock and is sent on as a `desktop-widget-state` event
 * only if a widget window exists. A refused one is neither stored nor sent.
 */
#include <gtest/gtest.h>

#include "config/window_definition.hpp"
#include "widget_fixture.hpp"

namespace vellacor::widget {
namespace {

constexpr char kInvalidSummary[] = "The widget summary is invalid or too large.";

class WidgetSummary : public WidgetTest {
 protected:
  void SetUp() override { start(); }
  shell::Answer publish(Json state) { return invoke("publish_desktop_widget", {{"state", state}}); }
  shell::Answer read() { return invoke("read_desktop_widget", Json::object(), "widget"); }
};

// An object whose compact JSON text is exactly `bytes` long.
Json summary_of_size(std::size_t bytes) {
  // The frame `{"s":""}` is 8 bytes, so 65536 needs 65528 `x`. `bytes` must not be below 8, or the
  // unsigned subtraction wraps.
  const std::size_t frame = std::string(R"({"s":""})").size();
  return {{"s", std::string(bytes - frame, 'x')}};
}

const Json kSummary = {{"locale", "zh-TW"}, {"dir", "ltr"},     {"items", Json::array()},
                       {"more", 0},         {"focus", nullptr}, {"title", "今天"}};

TEST_F(WidgetSummary, NothingIsStoredUntilTheFirstPublish) {
  EXPECT_TRUE(is_value(read(), nullptr));
}

TEST_F(WidgetSummary, PublishedSummaryIsReadBackWithoutAWidgetWindow) {
  EXPECT_TRUE(is_value(publish(kSummary), nullptr));
  EXPECT_TRUE(is_value(read(), kSummary));
  EXPECT_TRUE(events_named("desktop-widget-state").empty());

  // A summary with other members replaces the whole earlier one; nothing is merged.
  const Json newer = {{"more", 1}};
  EXPECT_TRUE(is_value(publish(newer), nullptr));
  EXPECT_TRUE(is_value(read(), newer));
}

TEST_F(WidgetSummary, AnythingButAnObjectIsRefusedAndThePreviousSummaryKept) {
  ASSERT_TRUE(is_value(publish(kSummary), nullptr));
  for (const Json& state : {Json::array({1, 2}), Json("summary"), Json(nullptr), Json(7)}) {
    SCOPED_TRACE(state.dump());
    EXPECT_EQ(rejection(publish(state)), kInvalidSummary);
    EXPECT_TRUE(is_value(read(), kSummary));
  }
}

TEST_F(WidgetSummary, CompactTextOfUpTo65536BytesIsAccepted) {
  const Json largest = summary_of_size(65'536);
  // Proves that the helper hits the limit exactly, which the checks below rely on.
  ASSERT_EQ(largest.dump().size(), 65'536u);
  EXPECT_TRUE(is_value(publish(largest), nullptr));
  EXPECT_EQ(rejection(publish(summary_of_size(65'537))), kInvalidSummary);
  // The refused summary, one byte longer, has not replaced the accepted one.
  EXPECT_TRUE(is_value(read(), largest));
}

TEST_F(WidgetSummary, AnExistingWidgetWindowReceivesEachSummary) {
  ASSERT_TRUE(shell().create_window(config::WindowDefinition{.label = "widget"}).has_value());
  ASSERT_TRUE(is_value(publish(kSummary), nullptr));
  auto sent = events_named("desktop-widget-state");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].label, "widget");
  EXPECT_EQ(sent[0].payload, kSummary);

  EXPECT_EQ(rejection(publish(Json::array())), kInvalidSummary);
  EXPECT_EQ(events_named("desktop-widget-state").size(), 1u);
}

TEST_F(WidgetSummary, DamagedSummaryLockRefusesPublishingAndReadsAsNull) {
  ASSERT_TRUE(is_value(publish(kSummary), nullptr));
  // Publishing reports the damaged lock, while reading hides it: the stored summary comes back as
  // null, as if none had been published.
  damage(state().summary);
  EXPECT_EQ(rejection(publish(kSummary)), kWidgetUnavailable);
  EXPECT_TRUE(is_value(read(), nullptr));
}

}  // namespace
}  // namespace vellacor::widget
