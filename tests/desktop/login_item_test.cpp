/*
 * Checks that switching autostart on and off writes, reads back and removes a single entry file in
 * the user's configuration folder. The fixture points XDG_CONFIG_HOME at a temporary folder, so
 * autostart_path() and the switch functions work on a file the tests can write and read directly.
 * Most tests put some content in place, call set_autostart or get_autostart, then compare the
 * answer with the bytes on disk. The last one takes the same path through the headless shell's
 * commands.
 */
#include "desktop/login_item.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "support/headless_program.hpp"

namespace vellacor::desktop {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// XDG_CONFIG_HOME points into a new temporary folder for the test's lifetime.
class DesktopLoginItem : public ::testing::Test {
 protected:
  // The old value is copied before setenv replaces it, because the pointer from getenv need not
  // stay valid after the environment changes. mkdtemp fills in the X characters of pattern in
  // place, so the string must be writable.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vellacor-config-XXXXXX");
    root_ = mkdtemp(pattern.data());
    if (const char* previous = std::getenv("XDG_CONFIG_HOME")) previous_ = previous;
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  // An empty previous_ means the variable was not set at all, which differs from being set to an
  // empty string, so that case is restored with unsetenv.
  void TearDown() override {
    if (previous_) {
      setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(root_);
  }
  fs::path entry() const { return root_ / "autostart" / "com.vellacor.desktop.desktop"; }
  std::string read_entry() const {
    std::ifstream in(entry());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root_;
  std::optional<std::string> previous_;
};

TEST_F(DesktopLoginItem, SwitchingOnWritesTheEntryAndOffRemovesIt) {
  EXPECT_EQ(autostart_path(), entry());
  EXPECT_EQ(get_autostart(), false);
  ASSERT_TRUE(set_autostart(true));
  ASSERT_TRUE(fs::exists(entry()));
  EXPECT_EQ(get_autostart(), true);
  // The entry starts the program, built beside this test program, never the test itself.
  const auto program = (fs::read_symlink("/proc/self/exe").parent_path() / "vellacor").string();
  EXPECT_EQ(program_executable(), program);
  // The search includes the closing newline, so the marker has to be the last argument on the Exec
  // line.
  EXPECT_NE(read_entry().find("Exec=\"" + program + "\" --vellacor-login-item\n"),
            std::string::npos);
  EXPECT_NE(read_entry().find("Type=Application\n"), std::string::npos);
  EXPECT_EQ(fs::directory_iterator(entry().parent_path())->path(), entry());  // no staging left

  ASSERT_TRUE(set_autostart(true));  // already on: nothing to do
  ASSERT_TRUE(set_autostart(false));
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_EQ(get_autostart(), false);
  ASSERT_TRUE(set_autostart(false));  // already off
}

TEST_F(DesktopLoginItem, AnEntrySwitchedOffElsewhereCountsAsOff) {
  fs::create_directories(entry().parent_path());
  // The file exists in all three rounds, so its presence alone must not count as on. The first two
  // carry a key that disables them, and the third has no desktop entry group.
  for (const char* content :
       {"[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n",
        "[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n", "not a desktop entry"}) {
    std::ofstream(entry(), std::ios::trunc) << content;
    EXPECT_EQ(get_autostart(), false) << content;
  }
  // The loop leaves the text "not a desktop entry" behind, so switching on has to replace an
  // existing file here, not just create one.
  ASSERT_TRUE(set_autostart(true));
  EXPECT_EQ(get_autostart(), true);
}

TEST_F(DesktopLoginItem, ExecLineQuotesThePath) {
  // Two layers of escaping meet here. Quoting inside Exec puts one backslash before a dollar sign,
  // double quote, backtick or backslash, and the string rules of the desktop file double each of
  // those. A dollar sign thus gets two backslashes in front, and one backslash becomes four. A
  // percent sign starts a field code in Exec and is doubled instead.
  auto entry = autostart_entry("/opt/My Apps/$vel\"la%cor`\\bin");
  EXPECT_NE(entry.find("Exec=\"/opt/My Apps/\\\\$vel\\\\\"la%%cor\\\\`\\\\\\\\bin\" "
                       "--vellacor-login-item\n"),
            std::string::npos)
      << entry;
}

TEST_F(DesktopLoginItem, AFolderThatCannotBeMadeIsReported) {
  // A regular file named autostart takes the place of the folder, so neither the folder nor an
  // entry inside it can be created. The temporary stream closes at the end of this statement,
  // before the switch runs.
  std::ofstream(root_ / "autostart") << "a file where the folder should be";
  auto changed = set_autostart(true);
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error(), "Startup setting could not be changed.");
  EXPECT_EQ(get_autostart(), false);
}

// Switches from many threads at once leave exactly the entry of a finished switch.
TEST_F(DesktopLoginItem, ConcurrentSwitchesLeaveAConsistentEntry) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    // Even numbers switch on and odd ones off, eight of each, and every call must succeed whatever
    // the others do.
    threads.emplace_back([i] { EXPECT_TRUE(set_autostart(i % 2 == 0)); });
  }
  for (auto& thread : threads) thread.join();
  // Which thread ends last is open, so one more switch brings a known state before the content is
  // compared.
  ASSERT_TRUE(set_autostart(true));
  EXPECT_EQ(get_autostart(), true);
  EXPECT_EQ(read_entry(), autostart_entry(*program_executable()));
}

// Switching on leaves only an entry that starts this program: one that starts another
// program, or is written otherwise, is written anew; the program's own is left alone.
TEST_F(DesktopLoginItem, SwitchingOnRewritesAnEntryForAnotherProgram) {
  const fs::path program = "/opt/vellacor/vellacor";
  const std::string own = autostart_entry(program);
  // The last item names the right program but is disabled by its extra line, so comparing the Exec
  // line alone would not be enough to leave an entry as it is.
  const std::string others[] = {
      autostart_entry("/usr/local/bin/vellacor-cmd"),
      autostart_entry("/opt/other/vellacor"),
      "[Desktop Entry]\nType=Application\nExec=/opt/vellacor/vellacor\n",
      own + "Hidden=true\n",
  };
  fs::create_directories(entry().parent_path());
  for (const auto& other : others) {
    std::ofstream(entry(), std::ios::trunc) << other;
    ASSERT_TRUE(set_autostart(true, program)) << other;
    EXPECT_EQ(read_entry(), own) << other;
  }
  // The loop ended with the program's own entry on disk, so an unchanged write time shows that the
  // next switch did not write at all.
  const auto untouched = fs::last_write_time(entry());
  ASSERT_TRUE(set_autostart(true, program));
  EXPECT_EQ(fs::last_write_time(entry()), untouched);
}

TEST_F(DesktopLoginItem, CommandsAnswerThroughTheDispatcher) {
  // The data folder is declared before the program, so it is destroyed after it and outlives
  // everything the program does there.
  testing::TempDataHome home;
  testing::HeadlessProgram run;
  auto off = run.shell.invoke("main", "get_autostart");
  ASSERT_TRUE(off);
  EXPECT_EQ(std::get<Json>(*off), false);
  auto set = run.shell.invoke("main", "set_autostart", {{"enabled", true}});
  ASSERT_TRUE(set) << set.error();
  EXPECT_EQ(std::get<Json>(*set), nullptr);
  EXPECT_EQ(std::get<Json>(*run.shell.invoke("main", "get_autostart")), true);
  EXPECT_FALSE(launched_as_login_item());  // the test program has no marker
}

}  // namespace
}  // namespace vellacor::desktop
