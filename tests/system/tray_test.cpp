/*
 * Checks the tray from its label text up to the effect of its menu items. `tray_label` is tested
 * alone as a plain function; the other tests start the program, then read back what the headless
 * shell holds for the icon, title and menu. New labels arrive through the `set_tray_labels`
 * command, and choosing an item leads to the main window or into the quit protocol.
 */
#include "system/tray.hpp"

#include <algorithm>

#include "desktop/desktop_fixture.hpp"
#include "system/tray_label.hpp"

namespace vellacor::system {
namespace {

using Json = nlohmann::json;

std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(SystemTrayLabel, CleansCutsAndFallsBack) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Controls go first, then the cut to 80, and the fallback steps in if nothing but white space is
  // left. Ten newlines and 85 `y` give 80 `y`; cutting before cleaning would leave 70. The limit
  // counts code points: 80 of the emoji are 320 bytes. The literal after `\xff` is split because
  // `b` is a hex digit and would join the escape.
  const Case cases[] = {
      {"plain text is kept", "Open Vellacor", "Open Vellacor"},
      {"C0 controls and DEL are dropped",
       "Op\ten\r\n\x7f"
       "Now",
       "OpenNow"},
      {"C1 controls are dropped", "Qu\u0085it\u009f", "Quit"},
      {"no-break space and beyond are kept", "a\u00a0b \u958b\u555f", "a\u00a0b \u958b\u555f"},
      {"surrounding spaces are kept", "  Quit ", "  Quit "},
      {"80 characters are kept", repeat("x", 100), repeat("x", 80)},
      {"characters are scalars, not bytes", repeat("\U0001F600", 81), repeat("\U0001F600", 80)},
      {"controls do not count towards the 80", repeat("\n", 10) + repeat("y", 85), repeat("y", 80)},
      {"empty gives the fallback", "", "fallback"},
      {"only white space gives the fallback", " \u00a0\u3000 ", "fallback"},
      {"only controls give the fallback", "\n\t\x01", "fallback"},
      {"broken UTF-8 shows replacement characters",
       "a\xff"
       "b",
       "a\uFFFDb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tray_label(c.text, "fallback"), c.expected) << c.name;
  }
}

class SystemTray : public testing::DesktopTest {};

TEST_F(SystemTray, SetupBuildsTheIconAndItsMenu) {
  auto tray = shell().tray();
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->id, "vellacor-tray");
  EXPECT_EQ(tray->title, "Vellacor \u00b7 \u63d0\u9192\u6301\u7e8c\u904b\u4f5c / Reminders active");
  EXPECT_EQ(tray->size, 36);
  // 36 x 36 pixels of four bytes each make 5184.
  ASSERT_EQ(tray->rgba.size(), 5184u);
  // Laid over a black and over a white panel, the picture shows clearly on both: some of
  // it comes out near white on the black one and near black on the white one.
  auto over = [&](std::size_t pixel, double panel) {
    // Usual blending of one channel: a fully transparent pixel gives the panel's own value, an
    // opaque one its own grey.
    double alpha = tray->rgba[pixel + 3] / 255.0;
    return tray->rgba[pixel] * alpha + panel * (1 - alpha);
  };
  // Both start at the bare panel's value, so a wholly transparent picture would fail the two
  // limits below.
  double lightest_on_black = 0, darkest_on_white = 255;
  for (std::size_t i = 0; i < tray->rgba.size(); i += 4) {
    // Equal red, green and blue let `over` read the first channel alone.
    EXPECT_TRUE(tray->rgba[i] == tray->rgba[i + 1] && tray->rgba[i + 1] == tray->rgba[i + 2]);
    lightest_on_black = std::max(lightest_on_black, over(i, 0));
    darkest_on_white = std::min(darkest_on_white, over(i, 255));
  }
  EXPECT_GE(lightest_on_black, 230);
  EXPECT_LE(darkest_on_white, 40);
  ASSERT_EQ(tray->items.size(), 2u);
  EXPECT_EQ(tray->items[0].id, "show");
  EXPECT_EQ(tray->items[0].label, "\u958b\u555f Vellacor / Open");
  EXPECT_EQ(tray->items[1].id, "quit");
  EXPECT_EQ(tray->items[1].label, "\u7d50\u675f / Quit");
  ASSERT_TRUE(app().state.tray_menu);
  EXPECT_EQ(app().state.tray_menu->items, (std::vector<std::string>{"show", "quit"}));
}

TEST_F(SystemTray, RelabelsItemsAndTitle) {
  struct Case {
    Json args;
    const char* open;
    const char* quit;
    const char* title;
  };
  // Blank text falls back per field: the title becomes plain `Vellacor`. The cases share one
  // program, so each relabels what the one before left.
  const Case cases[] = {
      {{{"open", "Open Vellacor"},
        {"quit", "Quit"},
        {"tooltip", "Vellacor \u00b7 Reminders active"}},
       "Open Vellacor",
       "Quit",
       "Vellacor \u00b7 Reminders active"},
      {{{"open", ""}, {"quit", " "}, {"tooltip", "   "}, {"widget", nullptr}},
       "Open Vellacor",
       "Quit",
       "Vellacor"},
      {{{"open", "\u958b\u555f"}, {"quit", "\u7d50\u675f\n"}, {"tooltip", "T"}, {"widget", "W"}},
       "\u958b\u555f",
       "\u7d50\u675f",
       "T"},
  };
  for (const auto& c : cases) {
    auto answer = invoke("set_tray_labels", c.args);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(std::get<Json>(*answer), nullptr);
    EXPECT_EQ(shell().label_of("show"), c.open);
    EXPECT_EQ(shell().label_of("quit"), c.quit);
    EXPECT_EQ(shell().tray()->title, c.title);
  }
}

TEST_F(SystemTray, RelabelFailureIsAnswered) {
  // The shell's own error text must come back unchanged as the command's answer.
  shell().fail_labels("the item is gone");
  auto answer = invoke("set_tray_labels", {{"open", "a"}, {"quit", "b"}, {"tooltip", "c"}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "the item is gone");
}

TEST_F(SystemTray, ItemsShowTheWindowAndQuit) {
  ASSERT_TRUE(invoke("finish_close", {{"quit", false}}));
  // Choosing `show` must bring the window back without counting as a quit.
  shell().select_menu_item("show");
  EXPECT_TRUE(main_visible());
  EXPECT_EQ(app().state.quit_watch.requested.load(), 0u);
  shell().select_menu_item("quit");
  EXPECT_EQ(app().state.quit_watch.requested.load(), 1u);
  EXPECT_EQ(events_named("desktop-quit-requested").size(), 1u);
}

}  // namespace
}  // namespace vellacor::system
