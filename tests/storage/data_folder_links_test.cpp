// The data folder is never written through a link someone planted: not at a staging name,
// not in place of the folder or one of its subfolders, and the folder is kept private.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "data_home.hpp"
#include "snapshot/snapshot_store.hpp"
#include "storage/posix_file.hpp"
#include "storage/safe_file.hpp"
#include "storage/workspace_file.hpp"

namespace vellacor::storage {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::error_of;
using testing::file_bytes;
using testing::mode_of;
using testing::put_file;

// Expected for a linked folder and for one owned by another user alike.
constexpr char kFolderRefused[] = "Storage folder could not be created.";

class StorageDataFolder : public testing::DataHomeTest {
 protected:
  void SetUp() override {
    // Must run first, since it sets the root_ used on the next line.
    DataHomeTest::SetUp();
    // Lies outside the data folder but inside the temporary root, so a write that follows a link
    // changes only a test file.
    victim_ = root_ / "elsewhere" / "victim.txt";
    put_file(victim_, "someone else's file");
  }

  fs::path victim_;
  StorageAccess storage_access_;
  snapshot::SnapshotAccess snapshot_access_;
};

TEST_F(StorageDataFolder, LinkAtAStagingNameIsReplacedNotWrittenThrough) {
  struct Case {
    const char* staging;
    const char* target;
    // Hides the different access objects and content of the two stores, so one loop can drive
    // both.
    std::function<Result<void>()> save;
  };
  const Case cases[] = {
      {"workspace-v2.pending", kWorkspaceFile,
       [&] {
         return write_workspace(storage_access_, json{{"version", 2}});
       }},
      {snapshot::kStagingFile, snapshot::kStoreFile,
       [&] {
         return snapshot::write_snapshot(snapshot_access_, json{{"tasks", json::array()}});
       }},
  };
  fs::create_directories(data_folder());
  for (const auto& c : cases) {
    // Planted before the save, at the very name the store is about to use for staging.
    fs::create_symlink(victim_, data_folder() / c.staging);
    auto saved = c.save();
    EXPECT_TRUE(saved) << c.staging << ": " << error_of(saved);
    EXPECT_EQ(file_bytes(victim_), "someone else's file") << c.staging;
    // symlink_status does not follow links, so a link renamed into place would fail here even if
    // it led to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data_folder() / c.target))) << c.staging;
  }
}

TEST_F(StorageDataFolder, FolderThatIsALinkIsRefused) {
  const auto elsewhere = victim_.parent_path();
  struct Case {
    const char* name;
    fs::path link;
    fs::path target;
  };
  const Case cases[] = {
      {"data folder", data_folder(), data_folder() / "workspace-v2.json"},
      {"subfolder", data_folder() / "attachments-v1", data_folder() / "attachments-v1" / "a.bin"},
  };
  for (const auto& c : cases) {
    // Removes a link left by the previous case without touching what it points to, so the victim
    // survives.
    fs::remove_all(data_folder());
    // Creates only the parent; the last component has to stay free for the link.
    fs::create_directories(c.link.parent_path());
    fs::create_symlink(elsewhere, c.link);
    EXPECT_EQ(error_of(atomic_write(c.target, "new")), kFolderRefused) << c.name;
    EXPECT_EQ(fs::directory_iterator(elsewhere)->path(), victim_) << c.name;
    // Together with the line above: the victim is the only entry, so neither the target nor a
    // leftover staging file went through the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1)
        << c.name;
  }
}

TEST_F(StorageDataFolder, FolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can hand a folder to another user";
  fs::create_directories(data_folder());
  // The folder is otherwise ordinary, so the refusal can only come from its owner.
  ASSERT_EQ(::chown(data_folder().c_str(), 65534, 65534), 0);
  EXPECT_EQ(error_of(atomic_write(data_folder() / "workspace-v2.json", "new")), kFolderRefused);
  EXPECT_FALSE(fs::exists(data_folder() / "workspace-v2.json"));
}

TEST_F(StorageDataFolder, ExistingFolderBecomesPrivateAtStart) {
  fs::create_directories(data_folder());
  // Opens the folder to everyone, so 0700 afterwards must be the work of the start.
  fs::permissions(data_folder(), fs::perms::all);
  testing::HeadlessProgram run;
  ASSERT_TRUE(run.shell.start());
  EXPECT_EQ(mode_of(data_folder()), 0700u);
}

TEST_F(StorageDataFolder, StartLeavesALinkedFolderAlone) {
  const auto elsewhere = victim_.parent_path();
  fs::permissions(elsewhere, fs::perms::all);
  fs::create_symlink(elsewhere, data_folder());
  secure_data_folder();
  // A chmod on the link's path would follow it and change this folder, so the mode has to be as
  // wide as before.
  EXPECT_EQ(mode_of(elsewhere), 0777u);
}

}  // namespace
}  // namespace vellacor::storage
