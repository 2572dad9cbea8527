/*
 * Checks the menu bar from its first English labels through relabelling by the page to what its
 * items do. Each test starts from a program set up by the shared fixture on a test shell, which
 * records labels, opened addresses and panels and can be told to fail. Labels arrive through the
 * set_menu_labels command, which also carries the two panel button texts, so many tests look at
 * both the menu and the stored buttons. A refused call must leave the buttons as they were.
 */
#include "desktop/app_menu.hpp"

#include "desktop/desktop_fixture.hpp"

namespace vellacor::desktop {
namespace {

using Json = nlohmann::json;
using shell::MenuEntry;

class DesktopMenu : public testing::DesktopTest {};

// The page's whole label map: the menu keys and the two panel buttons.
Json full_label_map() {
  // Twenty menu keys and two buttons make 22 labels, within the limit of 40. Each menu label
  // contains its key, so a text put on the wrong item is noticed.
  Json labels = Json::object();
  for (const char* key :
       {"about",  "settings", "services", "hide",  "hideOthers", "showAll", "quit",
        "edit",   "undo",     "redo",     "cut",   "copy",       "paste",   "selectAll",
        "window", "minimize", "zoom",     "close", "help",       "helpItem"}) {
    labels[key] = std::string("L-") + key;
  }
  labels["ok"] = "\u597d";
  labels["cancel"] = "\u53d6\u6d88";
  return labels;
}

// Walks the menus depth first, each entry before its children, so the shortcuts come out in menu
// order. Entries without a shortcut are skipped.
void collect_accelerators(const std::vector<MenuEntry>& entries,
                          std::vector<std::pair<std::string, std::string>>& found) {
  for (const auto& entry : entries) {
    if (!entry.accelerator.empty()) found.emplace_back(entry.id, entry.accelerator);
    collect_accelerators(entry.entries, found);
  }
}

// No label command has run yet, so these are the labels set at startup. The ids used for lookup
// are the items' own and can differ from the page's keys.
TEST_F(DesktopMenu, SetupInstallsTheMenuBarInEnglish) {
  auto menus = shell().menu_bar();
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus[0].label, "Vellacor");
  EXPECT_EQ(menus[1].label, "Edit");
  EXPECT_EQ(menus[2].label, "Window");
  EXPECT_EQ(menus[3].label, "Help");
  EXPECT_EQ(shell().label_of("about"), "About Vellacor");
  EXPECT_EQ(shell().label_of("app-settings"), "Settings\u2026");
  EXPECT_EQ(shell().label_of("app-quit"), "Quit Vellacor");
  EXPECT_EQ(shell().label_of("app-help"), "Vellacor Help");
  EXPECT_EQ(shell().label_of("select-all"), "Select All");
  // Only Settings and Quit have shortcuts: editing keys stay with the page.
  std::vector<std::pair<std::string, std::string>> accelerators;
  collect_accelerators(menus, accelerators);
  EXPECT_EQ(accelerators, (std::vector<std::pair<std::string, std::string>>{
                              {"app-settings", "<Control>comma"}, {"app-quit", "<Control>q"}}));
  ASSERT_TRUE(app().state.app_menu);
}

TEST_F(DesktopMenu, FullLabelMapRelabelsEveryEntryAndThePanelButtons) {
  auto answer = invoke("set_menu_labels", {{"labels", full_label_map()}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(std::get<Json>(*answer), nullptr);
  // The stored entries link each page key to its menu item, so the loop follows the program's own
  // table and covers entries added later.
  for (const auto& entry : app().state.app_menu->entries) {
    EXPECT_EQ(shell().label_of(entry.item), "L-" + std::string(entry.key)) << entry.key;
  }
  EXPECT_EQ(shell().label_of("menu-app"), "Vellacor");  // the application menu keeps its name
  EXPECT_EQ(app().state.dialog_buttons.get(),
            (std::pair<std::string, std::string>{"\u597d", "\u53d6\u6d88"}));
}

// A label of spaces only falls back to "undo" rather than to the English "Undo". A hundred
// characters are cut to 80, a line break is removed, and an item not mentioned keeps its label.
TEST_F(DesktopMenu, LabelsAreCleanedAndUnknownKeysIgnored) {
  Json labels = {{"undo", "   "},
                 {"redo", std::string(100, 'r')},
                 {"cut", "Cu\nt"},
                 {"noSuchItem", "x"},
                 {"ok", "Sure"}};
  ASSERT_TRUE(invoke("set_menu_labels", {{"labels", labels}}));
  EXPECT_EQ(shell().label_of("undo"), "undo");
  EXPECT_EQ(shell().label_of("redo"), std::string(80, 'r'));
  EXPECT_EQ(shell().label_of("cut"), "Cut");
  EXPECT_EQ(shell().label_of("copy"), "Copy");
  // `ok` without `cancel` leaves the panel buttons as they were.
  EXPECT_EQ(app().state.dialog_buttons.get(),
            (std::pair<std::string, std::string>{"OK", "Cancel"}));
}

// Unknown keys count towards the limit even though they are otherwise ignored: 39 of them and undo
// make 40.
TEST_F(DesktopMenu, FortyLabelsAreAcceptedFortyOneRefusedWithNothingChanged) {
  Json forty = Json::object();
  for (int i = 0; i < 39; ++i) forty["extra" + std::to_string(i)] = "x";
  forty["undo"] = "Undo 40";
  ASSERT_EQ(forty.size(), 40u);
  ASSERT_TRUE(invoke("set_menu_labels", {{"labels", forty}}));
  EXPECT_EQ(shell().label_of("undo"), "Undo 40");

  Json forty_one = forty;
  forty_one["undo"] = "Undo 41";
  forty_one["ok"] = "A";
  forty_one["cancel"] = "B";
  // Setting undo again adds no key, while ok and cancel add two, so one filler is taken out: 40 +
  // 2 - 1 = 41.
  forty_one.erase("extra0");
  ASSERT_EQ(forty_one.size(), 41u);
  auto answer = invoke("set_menu_labels", {{"labels", forty_one}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Too many menu labels.");
  // Still the text of the accepted call, so the count is checked before any label is applied.
  EXPECT_EQ(shell().label_of("undo"), "Undo 40");
  EXPECT_EQ(app().state.dialog_buttons.get(),
            (std::pair<std::string, std::string>{"OK", "Cancel"}));
}

// The value is refused while the arguments are read, so the item keeps its label. The message
// names both the argument and the command.
TEST_F(DesktopMenu, LabelsMustBeTexts) {
  auto answer = invoke("set_menu_labels", {{"labels", {{"undo", 1}}}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(),
            "invalid args `labels` for command `set_menu_labels`: invalid type: integer `1`, "
            "expected a string");
  EXPECT_EQ(shell().label_of("undo"), "Undo");
}

// The buttons are stored only once the menu labels have gone through, so a failing item leaves
// them at their defaults. The shell's own error text reaches the caller unchanged.
TEST_F(DesktopMenu, AFailedLabelStopsTheRelabelling) {
  shell().fail_labels("menu item gone");
  auto answer = invoke("set_menu_labels", {{"labels", full_label_map()}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "menu item gone");
  EXPECT_EQ(app().state.dialog_buttons.get(),
            (std::pair<std::string, std::string>{"OK", "Cancel"}));
}

TEST_F(DesktopMenu, ItemsOpenSettingsQuitAndHelp) {
  ASSERT_TRUE(invoke("finish_close", {{"quit", false}}));
  shell().select_menu_item("app-settings");
  // Lets the shell work through what the menu item queued before the window and the event are
  // checked.
  shell().pump();
  EXPECT_TRUE(main_visible());
  EXPECT_EQ(events_named("desktop-open-settings").size(), 1u);

  // Choosing Quit only records a request: the counter goes to one and no exit status is set yet.
  shell().select_menu_item("app-quit");
  EXPECT_EQ(app().state.quit_watch.requested.load(), 1u);
  EXPECT_FALSE(shell().exit_status());  // the page is asked first

  shell().select_menu_item("app-help");
  EXPECT_EQ(shell().opened_urls(), (std::vector<std::string>{"https://vellacor.app/support"}));
  EXPECT_TRUE(shell().panels().empty());
}

// When the address cannot be opened, a single panel with one button shows it, so the user can
// still read it and go there by hand.
TEST_F(DesktopMenu, HelpThatCannotBeOpenedIsSaid) {
  shell().fail_opener("no browser");
  shell().select_menu_item("app-help");
  auto panels = shell().panels();
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].message, "The browser could not be opened.\n\nhttps://vellacor.app/support");
  EXPECT_EQ(panels[0].buttons, (std::vector<std::string>{"OK"}));
}

}  // namespace
}  // namespace vellacor::desktop
