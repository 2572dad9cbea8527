/*
 * Exercises reading, opening and replacing stored files on a real file system, with attention to
 * what is left on disk after a failure. A replacement goes through a staging file beside the
 * target: content is written and flushed there, renamed over the target, and the folder is then
 * flushed. ScriptedOps stands in for the flush, rename and sleep steps, so a test can make one
 * fail and count the calls. Other failures are provoked for real, with symbolic links, a pipe, a
 * folder in the staging file's place or a file size limit.
 */
#include "storage/safe_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "data_home.hpp"

namespace vellacor::storage {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;
using testing::mode_of;
using testing::put_file;
using testing::ScriptedOps;

// The tests compare whole sentences, so rewording one in the storage code means changing it here
// too. Each of these promises that the old data is still there, which is why the write tests also
// read the target back.
constexpr char kNotRead[] = "Stored data could not be read; the original file was preserved.";
constexpr char kInvalid[] = "Stored data is invalid or too large; the original file was preserved.";
constexpr char kNotReplaced[] =
    "Changes could not replace stored data; previous data was preserved.";
constexpr char kNotFlushed[] = "Changes could not be flushed; previous data was preserved.";

class StorageSafeFile : public testing::DataHomeTest {
 protected:
  void SetUp() override {
    // The base class must run first, because the paths below are built from its root_.
    DataHomeTest::SetUp();
    folder_ = root_ / "files";
    fs::create_directories(folder_);
    target_ = folder_ / "workspace-v2.json";
    // Written out instead of asking staging_path, so the tests notice if writes start to use
    // another name.
    staging_ = folder_ / "workspace-v2.pending";
  }
  fs::path folder_, target_, staging_;
};

// Three outcomes are told apart: the bytes, an empty optional when no file is stored, and an
// error. A dangling link counts as no file, but a link to itself or a path below a plain file is
// an error, so that such trouble is not mistaken for a first start with no data.
TEST_F(StorageSafeFile, ReadLimitedOutcomes) {
  put_file(folder_ / "ten", "0123456789");
  put_file(folder_ / "eleven", "0123456789A");
  put_file(folder_ / "plain", "x");
  fs::create_directory(folder_ / "folder");
  fs::create_symlink(folder_ / "ten", folder_ / "link-to-ten");
  fs::create_symlink(folder_ / "gone", folder_ / "dangling");
  fs::create_symlink(folder_ / "loop", folder_ / "loop");

  struct Case {
    fs::path path;
    std::optional<std::string> bytes;  // expected outcome when there is no error
    const char* error;
  };
  const Case cases[] = {
      {folder_ / "missing", std::nullopt, nullptr},
      {folder_ / "ten", "0123456789", nullptr},  // exactly the limit
      {folder_ / "link-to-ten", "0123456789", nullptr},
      {folder_ / "dangling", std::nullopt, nullptr},
      {folder_ / "eleven", std::nullopt, kInvalid},
      {folder_ / "folder", std::nullopt, kInvalid},
      {folder_ / "loop", std::nullopt, kNotRead},
      {folder_ / "plain" / "below-a-file", std::nullopt, kNotRead},
      // Metadata says a regular file, but reading it fails.
      {"/proc/self/mem", std::nullopt, kNotRead},
  };
  for (const auto& c : cases) {
    // With a limit of 10, the ten-byte file just fits and the eleven-byte one is refused whole,
    // not cut short.
    auto outcome = read_limited(c.path, 10);
    if (c.error != nullptr) {
      ASSERT_FALSE(outcome.has_value()) << c.path;
      EXPECT_EQ(outcome.error(), c.error) << c.path;
    } else {
      ASSERT_TRUE(outcome.has_value()) << c.path << ": " << outcome.error();
      EXPECT_EQ(*outcome, c.bytes) << c.path;
    }
  }
}

// Opening for a read in place refuses what a whole read refuses, and a pipe in the file's
// place is refused at once rather than waited on.
TEST_F(StorageSafeFile, OpenLimitedRefusesWhatReadLimitedRefuses) {
  put_file(folder_ / "ten", "0123456789");
  put_file(folder_ / "eleven", "0123456789A");
  put_file(folder_ / "plain", "x");
  fs::create_directory(folder_ / "folder");
  fs::create_symlink(folder_ / "gone", folder_ / "dangling");
  // Opening a pipe for reading normally blocks until a writer appears. None does here, so an open
  // that waits would hang the test.
  ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);

  struct Case {
    fs::path path;
    bool opened;
    const char* error;  // nullptr with `opened` false: no file is stored
  };
  const Case cases[] = {
      {folder_ / "ten", true, nullptr},
      {folder_ / "missing", false, nullptr},
      {folder_ / "dangling", false, nullptr},
      {folder_ / "eleven", false, kInvalid},
      {folder_ / "folder", false, kInvalid},
      {folder_ / "pipe", false, kInvalid},
      {folder_ / "plain" / "below-a-file", false, kNotRead},
  };
  for (const auto& c : cases) {
    auto outcome = open_limited(c.path, 10);
    if (c.error != nullptr) {
      ASSERT_FALSE(outcome.has_value()) << c.path;
      EXPECT_EQ(outcome.error(), c.error) << c.path;
      continue;
    }
    ASSERT_TRUE(outcome.has_value()) << c.path << ": " << outcome.error();
    // Two layers: the outer value means there was no error, the inner one that a file was found
    // and opened.
    ASSERT_EQ(outcome->has_value(), c.opened) << c.path;
    if (!c.opened) continue;
    // Zero-filled and larger than the content, so the ten bytes read are followed by a terminator
    // when made into a string. Reading all ten also shows that the descriptor still stands at the
    // start.
    char bytes[16] = {};
    EXPECT_EQ(::read((*outcome)->get(), bytes, sizeof bytes), 10) << c.path;
    EXPECT_EQ(std::string(bytes), "0123456789");
  }
}

// Only the last extension is replaced, so a.b.json keeps its a.b. A name without an extension gets
// one added, and a leading dot belongs to the name, as std::filesystem has it.
TEST(StorageStagingPath, ReplacesTheExtensionWithPending) {
  EXPECT_EQ(staging_path("/d/workspace-v2.json"), "/d/workspace-v2.pending");
  EXPECT_EQ(staging_path("/d/reminders-v1.json"), "/d/reminders-v1.pending");
  EXPECT_EQ(staging_path("/d/a.b.json"), "/d/a.b.pending");
  EXPECT_EQ(staging_path("/d/settings"), "/d/settings.pending");
  EXPECT_EQ(staging_path("/d/.hidden"), "/d/.hidden.pending");
}

TEST_F(StorageSafeFile, CreatesPrivateFoldersAndAPrivateFileAndSyncsThem) {
  // Under this mask, default creation modes would give 0755 folders and 0644 files, so the modes
  // checked below must have been asked for explicitly. The old mask is put back before the first
  // ASSERT, which would leave the test early.
  const mode_t old_mask = ::umask(022);
  const auto target = root_ / "new" / "deeper" / "stored.json";
  ScriptedOps script;
  auto written = atomic_write(target, "content", script.ops());
  ::umask(old_mask);

  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(file_bytes(target), "content");
  EXPECT_EQ(mode_of(root_ / "new"), 0700u);
  EXPECT_EQ(mode_of(root_ / "new" / "deeper"), 0700u);
  EXPECT_EQ(mode_of(target), 0600u);
  EXPECT_FALSE(fs::exists(staging_path(target)));
  // One flush for each new folder's entry, one for the rename.
  EXPECT_EQ(script.folder_syncs, 3);
}

TEST_F(StorageSafeFile, ReplacesWholeAndTruncatesALeftoverStagingFile) {
  put_file(target_, "old content that is longer");
  // Longer than the new content: without truncation its tail would follow new into the target.
  put_file(staging_, "leftover from a failed write, longer than anything");
  ASSERT_TRUE(atomic_write(target_, "new").has_value());
  EXPECT_EQ(file_bytes(target_), "new");
  EXPECT_FALSE(fs::exists(staging_));
}

TEST_F(StorageSafeFile, ContentFromAnOpenFileFollowsTheHead) {
  put_file(folder_ / "source", "0123456789");
  // One descriptor serves all the cases. The first reads to the end of the source, yet the second
  // expects 0123, so a write must take the source from its beginning wherever earlier reads
  // stopped.
  UniqueFd source(::open((folder_ / "source").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(source);

  struct Case {
    std::uint64_t length;
    std::optional<std::string> stored;  // nothing when the write fails
  };
  const Case cases[] = {
      {10, "head\n0123456789"},
      {4, "head\n0123"},  // only the first bytes
      {0, "head\n"},
      {11, std::nullopt},  // the source ends first
  };
  for (const auto& c : cases) {
    // Reset for each case, so a failed write is compared with known content and not with the
    // result of the case before.
    put_file(target_, "stored");
    auto written = atomic_write(target_, "head\n", source.get(), c.length);
    if (c.stored) {
      ASSERT_TRUE(written.has_value()) << c.length << ": " << written.error();
      EXPECT_EQ(file_bytes(target_), *c.stored) << c.length;
      EXPECT_FALSE(fs::exists(staging_)) << c.length;
    } else {
      ASSERT_FALSE(written.has_value()) << c.length;
      // The source has 10 bytes and 11 were asked for; the shortfall must be an error, not a
      // shorter file put in place.
      EXPECT_EQ(written.error(), kNotFlushed);
      EXPECT_EQ(file_bytes(target_), "stored");
    }
  }
}

TEST_F(StorageSafeFile, FolderAndStagingFailuresLeaveTheTargetAlone) {
  put_file(root_ / "plain-file", "x");
  put_file(target_, "stored");
  // A folder cannot be opened for writing, which holds even for a privileged user, unlike a
  // permission bit.
  fs::create_directory(staging_);  // the staging file cannot be opened

  struct Case {
    fs::path path;
    const char* error;
  };
  // The first three paths lack a folder part or a file name. In the next two a plain file stands
  // where a folder is needed, directly or one level up. Only the last gets as far as staging.
  const Case cases[] = {
      {"", "Storage folder is unavailable."},
      {"/", "Storage folder is unavailable."},
      {"bare-name.json", "Storage folder is unavailable."},
      {root_ / "plain-file" / "stored.json", "Storage folder could not be created."},
      {root_ / "plain-file" / "sub" / "stored.json", "Storage folder could not be created."},
      {target_, "Changes could not be staged; previous data was preserved."},
  };
  for (const auto& c : cases) {
    auto written = atomic_write(c.path, "new");
    ASSERT_FALSE(written.has_value()) << c.path;
    EXPECT_EQ(written.error(), c.error) << c.path;
  }
  EXPECT_EQ(file_bytes(target_), "stored");
  EXPECT_EQ(file_bytes(root_ / "plain-file"), "x");
}

TEST_F(StorageSafeFile, FlushFailureKeepsTheTarget) {
  put_file(target_, "stored");
  ScriptedOps script;
  script.sync_file_error = EIO;
  auto written = atomic_write(target_, "new", script.ops());
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), kNotFlushed);
  EXPECT_EQ(file_bytes(target_), "stored");
  // The write must give up before the rename; once that runs, the old content is gone.
  EXPECT_EQ(script.renames, 0);
}

TEST_F(StorageSafeFile, WriteFailureKeepsTheTarget) {
  // Stored before the limit is lowered, since this write would run into it as well. SIGXFSZ must
  // be ignored because its default action ends the process before write can return EFBIG.
  put_file(target_, "stored");
  // Writes past the first byte of any file fail with EFBIG.
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  // Copied so that the hard limit stays as it was; lowering it too could not be undone without
  // privileges.
  rlimit one_byte = old_limit;
  one_byte.rlim_cur = 1;
  ::setrlimit(RLIMIT_FSIZE, &one_byte);
  // Of the three bytes, one fits: the first write can come back short, and only the attempt to
  // write the rest fails. Both parts must be handled for the error to appear.
  auto written = atomic_write(target_, "new");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  // Checked only after the limit and the handler are restored, because a failing ASSERT returns at
  // once and would leave the limit on for the rest of the process.
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), kNotFlushed);
  EXPECT_EQ(file_bytes(target_), "stored");
}

TEST_F(StorageSafeFile, RenameRetriesOnlyTransientErrors) {
  struct Case {
    int error;
    int failures;
    int expected_renames;
    bool stored;
  };
  // EIO, EPIPE and EDOM are retried, ENOENT and EACCES are not. With 2 failures the third attempt
  // succeeds, and with 19 the twentieth, which is the last one allowed.
  const Case cases[] = {
      {EIO, 1'000, 20, false},  // keeps failing: 20 attempts, 19 pauses
      {EPIPE, 1'000, 20, false}, {EDOM, 1'000, 20, false},
      {ENOENT, 1'000, 1, false},                     // not transient: one attempt
      {EACCES, 1'000, 1, false}, {EIO, 2, 3, true},  // passes on the third attempt
      {EIO, 19, 20, true},
  };
  for (const auto& c : cases) {
    put_file(target_, "stored");
    ScriptedOps script;
    script.rename_error = c.error;
    script.rename_failures = c.failures;
    auto written = atomic_write(target_, "new content", script.ops());

    // Names the case in the failures reported below, which otherwise show only the differing
    // values.
    SCOPED_TRACE(::testing::Message() << "errno " << c.error << ", " << c.failures << " failures");
    EXPECT_EQ(script.renames, c.expected_renames);
    // Pauses fall between attempts, never after the last: 20 attempts give 19 pauses of 50 ms, and
    // a single attempt gives an empty list.
    EXPECT_EQ(script.sleeps, std::vector<std::chrono::milliseconds>(c.expected_renames - 1,
                                                                    std::chrono::milliseconds(50)));
    if (c.stored) {
      ASSERT_TRUE(written.has_value()) << written.error();
      EXPECT_EQ(file_bytes(target_), "new content");
    } else {
      ASSERT_FALSE(written.has_value());
      EXPECT_EQ(written.error(), kNotReplaced);
      EXPECT_EQ(file_bytes(target_), "stored");
      EXPECT_EQ(file_bytes(staging_), "new content");  // complete staging file stays
    }
  }
}

// The rename happened, so the previous content is gone; claiming it was preserved would be
// false, and claiming success would promise durability the folder flush did not give.
TEST_F(StorageSafeFile, FolderSyncFailureAfterTheRenameIsReportedHonestly) {
  put_file(target_, "stored");
  ScriptedOps script;
  script.sync_folder_error = EIO;
  auto written = atomic_write(target_, "new", script.ops());
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "Changes were stored but could not be flushed to disk.");
  // The new content is already visible under the target's name, even though the call reports an
  // error.
  EXPECT_EQ(file_bytes(target_), "new");
}

}  // namespace
}  // namespace vellacor::storage
