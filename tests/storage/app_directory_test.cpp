/*
 * Checks how the data folder is chosen from the environment and the user's account entry. Cases
 * set the variables through ScopedEnv, which restores them, and compare the resulting path. The
 * last test needs a process with no usable home at all, so it forks a child and reads the verdict
 * from its exit status.
 */
#include "storage/app_directory.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data_home.hpp"
#include "snapshot/snapshot_store.hpp"
#include "storage/workspace_file.hpp"

namespace vellacor::storage {
namespace {

using testing::error_of;
using testing::ScopedEnv;

std::filesystem::path account_home() {
  // Converting to a path copies the text, which getpwuid may overwrite on a later call.
  return ::getpwuid(::getuid())->pw_dir;
}

struct FolderCase {
  const char* xdg_data_home;  // nullptr: unset
  const char* home;           // nullptr: unset
  std::filesystem::path expected;
};

// An absolute XDG_DATA_HOME wins; an unset, empty or relative one falls back to HOME, and an unset
// or empty HOME to the account entry.
TEST(StorageAppDirectory, FollowsTheXdgRule) {
  const std::filesystem::path fallback = "/home/someone/.local/share/com.vellacor.desktop";
  const FolderCase cases[] = {
      {"/data/home", "/home/someone", "/data/home/com.vellacor.desktop"},
      {nullptr, "/home/someone", fallback},
      {"", "/home/someone", fallback},
      {"relative/data", "/home/someone", fallback},
      {nullptr, nullptr, account_home() / ".local/share/com.vellacor.desktop"},
      {nullptr, "", account_home() / ".local/share/com.vellacor.desktop"},
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
    ScopedEnv home("HOME", c.home);
    auto folder = app_directory();
    ASSERT_TRUE(folder.has_value()) << folder.error();
    EXPECT_EQ(*folder, c.expected) << (c.xdg_data_home ? c.xdg_data_home : "(unset)");
  }
}

TEST(StorageAppDirectory, ReadsTheEnvironmentOnEveryCallAndCreatesNothing) {
  const auto first = std::filesystem::temp_directory_path() / "vellacor-first";
  {
    ScopedEnv xdg("XDG_DATA_HOME", first.c_str());
    EXPECT_EQ(app_directory().value(), first / "com.vellacor.desktop");
  }
  // A value remembered from the first call would still name the first folder here.
  ScopedEnv xdg("XDG_DATA_HOME", "/elsewhere");
  EXPECT_EQ(app_directory().value(), "/elsewhere/com.vellacor.desktop");
  EXPECT_FALSE(std::filesystem::exists(first));
}

// Without HOME and with no account entry for the user, no data folder can be named, and
// every store says so. Runs in a child that drops to a user id without an account entry.
TEST(StorageAppDirectory, UnavailableWhenNoHomeCanBeNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to a user without an account";
  uid_t stranger = 60000;
  while (::getpwuid(stranger) != nullptr) ++stranger;

  // Dropping root cannot be undone, so the switch and the cleared variables are confined to a
  // child.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // _exit keeps the child from running the parent's exit handlers. Status 2 means the switch
    // failed, 1 that some store gave a different answer.
    if (::setuid(stranger) != 0) ::_exit(2);
    const std::string sentence = "Application data folder is unavailable.";
    StorageAccess storage_access;
    snapshot::SnapshotAccess snapshot_access;
    const bool all_refused =
        error_of(app_directory()) == sentence &&
        error_of(read_workspace(storage_access)) == sentence &&
        error_of(write_workspace(storage_access, {{"version", 2}})) == sentence &&
        error_of(snapshot::read_snapshot(snapshot_access)) == sentence &&
        error_of(snapshot::write_snapshot(snapshot_access, nlohmann::json::object())) == sentence;
    ::_exit(all_refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vellacor::storage
