/*
 * Checks who owns an open file while it waits to be claimed: keep() takes the descriptor over and
 * returns an id, claim() gives it to the view it was kept for, and forgetting a view or destroying
 * the store closes what is left.
 */
#include "shell/handed_files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace vellacor::shell {
namespace {

// An anonymous file in memory, so nothing is left on disk.
int new_file() {
  return memfd_create("handed", MFD_CLOEXEC);
}

bool is_open(int fd) {
  // Fails for a closed descriptor. The number must not have been reused since, so no file is
  // opened between closing and checking.
  return fcntl(fd, F_GETFD) != -1;
}

// The views are only addresses used as identities.
const int kMain = 1, kWidget = 2;
const void* const main_view = &kMain;
const void* const widget_view = &kWidget;

TEST(ShellHandedFiles, EachViewLeavesAtMostFourWaiting) {
  HandedFiles files(4);
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    auto id = files.keep(main_view, new_file());
    ASSERT_TRUE(id) << i;
    ids.push_back(*id);
  }
  const int fifth = new_file();
  EXPECT_FALSE(files.keep(main_view, fifth));
  EXPECT_FALSE(is_open(fifth));                      // refused, and not kept open either
  EXPECT_TRUE(files.keep(widget_view, new_file()));  // another view has room of its own

  // A claim makes room again.
  const int claimed = files.claim(main_view, ids[0]);
  ASSERT_GE(claimed, 0);
  close(claimed);
  EXPECT_TRUE(files.keep(main_view, new_file()));
}

TEST(ShellHandedFiles, AFileIsClaimedOnceAndOnlyByItsView) {
  HandedFiles files(4);
  const int fd = new_file();
  auto id = files.keep(main_view, fd);
  ASSERT_TRUE(id);
  EXPECT_EQ(files.claim(widget_view, *id), -1);
  EXPECT_EQ(files.claim(main_view, "0123456789abcdef0123456789abcdef"), -1);
  // The same descriptor comes back and belongs to the caller again, who must close it.
  EXPECT_EQ(files.claim(main_view, *id), fd);
  EXPECT_EQ(files.claim(main_view, *id), -1);
  close(fd);
}

TEST(ShellHandedFiles, ForgettingAViewClosesItsFilesAndOnlyThose) {
  const int mine = new_file(), other = new_file(), left = new_file();
  {
    HandedFiles files(4);
    auto id = files.keep(main_view, mine);
    ASSERT_TRUE(files.keep(widget_view, other));
    ASSERT_TRUE(files.keep(widget_view, left));
    files.forget(main_view);
    EXPECT_FALSE(is_open(mine));
    EXPECT_TRUE(is_open(other));
    EXPECT_EQ(files.claim(main_view, *id), -1);
  }
  EXPECT_FALSE(is_open(other));  // closed with the owner
  EXPECT_FALSE(is_open(left));
}

}  // namespace
}  // namespace vellacor::shell
