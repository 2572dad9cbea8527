/*
 * Exercises a JSON snapshot kept as one member of a larger store file. Tests put raw text in the
 * store, call read_snapshot or write_snapshot through one SnapshotAccess, then compare the result
 * and the bytes on disk. A write checks its value before taking the lock, stages the new text in a
 * second file, flushes it and renames it over the store. A failure before the rename leaves the
 * old bytes; a folder sync failure after it is reported with the new ones in place.
 */
#include "snapshot/snapshot_store.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "../storage/data_home.hpp"

namespace vellacor::snapshot {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::error_of;
using testing::file_bytes;
using testing::mode_of;
using testing::put_file;
using testing::ScriptedOps;

constexpr char kNoSnapshot[] =
    "Stored data has no valid snapshot; the original file was preserved.";
constexpr char kNotJson[] = "Stored data is not valid JSON; the original file was preserved.";

class SnapshotStore : public testing::DataHomeTest {
 protected:
  // The store and its staging file share a folder, and so a file system, which rename needs to
  // replace one with the other in a single step.
  fs::path store() const { return data_folder() / "companion-v1.json"; }
  fs::path staging() const { return data_folder() / "companion-v1.pending.json"; }

  // The exception leaves while hold is alive, so hold is destroyed during unwinding, and from then
  // on reads and writes through access_ report "Storage lock failed." It is caught here so that
  // only the state of the lock outlives the call.
  void break_lock() {
    try {
      auto hold = access_.take();
      throw std::runtime_error("body failed");
    } catch (const std::runtime_error&) {
    }
  }

  SnapshotAccess access_;
};

TEST_F(SnapshotStore, NoFileReadsNullAndTheFirstWriteStoresOnlyTheSnapshot) {
  auto nothing = read_snapshot(access_);
  ASSERT_TRUE(nothing.has_value()) << nothing.error();
  // A missing file reads as null without an error, whereas a stored {"snapshot":null} is refused
  // as having no valid snapshot.
  EXPECT_TRUE(nothing->is_null());

  ASSERT_TRUE(write_snapshot(access_, {{"tasks", json::array()}, {"b", 1}}).has_value());
  // "b" comes before "tasks" although it was given second, because nlohmann::json keeps object
  // keys sorted. The two-space indent and the missing final newline are part of the expected
  // bytes.
  EXPECT_EQ(file_bytes(store()), "{\n  \"snapshot\": {\n    \"b\": 1,\n    \"tasks\": []\n  }\n}");
  EXPECT_EQ(read_snapshot(access_).value(), json({{"b", 1}, {"tasks", json::array()}}));
  EXPECT_EQ(mode_of(data_folder()), 0700u);
  EXPECT_EQ(mode_of(store()), 0600u);
  EXPECT_FALSE(fs::exists(staging()));
}

TEST_F(SnapshotStore, OtherMembersOfTheStoreAreKept) {
  put_file(store(), R"({"theme":"dark","snapshot":{"old":true},"count":3})");
  // The write must replace a leftover staging file without parsing it, or this text would make it
  // fail.
  put_file(staging(), "leftover that is not even JSON");
  ASSERT_TRUE(write_snapshot(access_, {{"new", true}}).has_value());
  EXPECT_EQ(json::parse(file_bytes(store())),
            json::parse(R"({"theme":"dark","snapshot":{"new":true},"count":3})"));
  EXPECT_FALSE(fs::exists(staging()));
}

TEST_F(SnapshotStore, DamagedStoreBlocksReadsAndWrites) {
  struct Case {
    std::string stored;
    const char* error;
  };
  // The message depends on the top level: an object whose "snapshot" is absent or not an object
  // gives kNoSnapshot. Everything else gives kNotJson, including text that parses, such as the
  // array or the bare string.
  const Case cases[] = {
      {R"({"theme":"dark"})", kNoSnapshot},
      {R"({"snapshot":[1,2]})", kNoSnapshot},
      {R"({"snapshot":null})", kNoSnapshot},
      {R"([{"snapshot":{}}])", kNotJson},
      {R"("snapshot")", kNotJson},
      {R"({"snapshot":{)", kNotJson},
      {"", kNotJson},
  };
  for (const auto& c : cases) {
    put_file(store(), c.stored);
    auto read = read_snapshot(access_);
    ASSERT_FALSE(read.has_value()) << c.stored;
    EXPECT_EQ(read.error(), c.error) << c.stored;
    // An empty object is a valid value to write, so the error can only come from what is stored.
    auto written = write_snapshot(access_, json::object());
    ASSERT_FALSE(written.has_value()) << c.stored;
    EXPECT_EQ(written.error(), c.error) << c.stored;
    EXPECT_EQ(file_bytes(store()), c.stored);
  }
}

TEST_F(SnapshotStore, UnreadableStoreIsKept) {
  fs::create_directories(store());  // reading a folder fails
  const char* sentence = "Stored data could not be read; the original file was preserved.";
  EXPECT_EQ(error_of(read_snapshot(access_)), sentence);
  EXPECT_EQ(error_of(write_snapshot(access_, json::object())), sentence);
  EXPECT_TRUE(fs::is_directory(store()));
}

TEST_F(SnapshotStore, RefusesValuesThatAreNotObjectsBeforeTakingTheLock) {
  put_file(store(), R"({"snapshot":{"kept":1}})");
  // With the lock broken, the order of checks becomes visible: values that are not objects must
  // still get the message about the value. Were the lock taken first, they would report "Storage
  // lock failed." as the valid calls after the loop do.
  break_lock();
  for (const json& value : {json::array({1}), json(nullptr), json("text"), json(3)}) {
    auto written = write_snapshot(access_, value);
    ASSERT_FALSE(written.has_value()) << value;
    EXPECT_EQ(written.error(), "Changes are not a valid snapshot; stored data was preserved.");
  }
  EXPECT_EQ(error_of(read_snapshot(access_)), "Storage lock failed.");
  EXPECT_EQ(error_of(write_snapshot(access_, json::object())), "Storage lock failed.");
  EXPECT_EQ(file_bytes(store()), R"({"snapshot":{"kept":1}})");
}

TEST_F(SnapshotStore, FailedWritesLeaveTheStoredFile) {
  const std::string stored = R"({"snapshot":{"kept":1}})";
  put_file(store(), stored);

  fs::create_directories(staging());  // the staging file cannot be written
  EXPECT_EQ(error_of(write_snapshot(access_, json::object())),
            "Changes could not be saved; the previous file was preserved.");
  // The folder has to go, or the next two writes would stop at the same staging error and never
  // reach the flush or the rename.
  fs::remove(staging());

  ScriptedOps flush_fails;
  flush_fails.sync_file_error = EIO;
  EXPECT_EQ(error_of(write_snapshot(access_, json::object(), flush_fails.ops())),
            "Changes could not be flushed; the previous file was preserved.");

  ScriptedOps rename_fails;
  rename_fails.rename_error = EIO;
  EXPECT_EQ(error_of(write_snapshot(access_, json::object(), rename_fails.ops())),
            "Changes could not replace stored data; the previous file was preserved.");
  EXPECT_EQ(rename_fails.renames, 1);  // never retried
  EXPECT_TRUE(rename_fails.sleeps.empty());

  EXPECT_EQ(file_bytes(store()), stored);
}

TEST_F(SnapshotStore, CommitFailsWhenTheStagingFileIsMissing) {
  // The folder exists, so the failure comes from the missing staging file alone. It surfaces as a
  // flush error because the flush comes before the rename.
  fs::create_directories(data_folder());
  auto committed = commit_pending(staging(), store());
  ASSERT_FALSE(committed.has_value());
  EXPECT_EQ(committed.error(), "Changes could not be flushed; the previous file was preserved.");
  EXPECT_FALSE(fs::exists(staging()));  // the commit never creates it
}

TEST_F(SnapshotStore, FolderSyncFailureAfterTheRenameIsReportedHonestly) {
  put_file(store(), R"({"snapshot":{}})");
  ScriptedOps script;
  script.sync_folder_error = EIO;
  // By now the rename has replaced the store, so the message cannot promise the previous file. A
  // caller must not take this error to mean that the old data is still there.
  EXPECT_EQ(error_of(write_snapshot(access_, {{"new", 1}}, script.ops())),
            "Changes were stored but could not be flushed to disk.");
  EXPECT_EQ(json::parse(file_bytes(store())), json::parse(R"({"snapshot":{"new":1}})"));
}

}  // namespace
}  // namespace vellacor::snapshot
