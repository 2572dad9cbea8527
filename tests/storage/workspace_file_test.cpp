#include "storage/workspace_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "data_home.hpp"
#include "storage/json_reader.hpp"

namespace vellacor::storage {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::error_of;
using testing::file_bytes;
using testing::mode_of;
using testing::put_file;
using testing::ScriptedOps;

constexpr char kUnsupported[] = "Unsupported workspace format; stored data was preserved.";
constexpr char kNotJson[] = "Stored workspace is not valid JSON; the original file was preserved.";
constexpr char kInvalid[] = "Stored data is invalid or too large; the original file was preserved.";

class StorageWorkspace : public testing::DataHomeTest {
 protected:
  fs::path workspace() const { return data_folder() / "workspace-v2.json"; }

  // Holds the lock while throwing, as a command body that fails abnormally would.
  void break_lock() {
    try {
      auto hold = access_.take();
      throw std::runtime_error("body failed");
    } catch (const std::runtime_error&) {
    }
  }

  StorageAccess access_;
};

TEST_F(StorageWorkspace, NothingStoredReadsNullAndTheFirstWriteCreatesFolderAndFile) {
  auto nothing = read_workspace(access_);
  ASSERT_TRUE(nothing.has_value()) << nothing.error();
  EXPECT_FALSE(nothing->has_value());
  EXPECT_FALSE(fs::exists(data_folder()));

  ASSERT_TRUE(write_workspace(access_, {{"version", 2}}).has_value());
  EXPECT_EQ(file_bytes(workspace()), R"({"version":2})");
  EXPECT_EQ(mode_of(data_folder()), 0700u);
  EXPECT_EQ(mode_of(workspace()), 0600u);
}

TEST_F(StorageWorkspace, StoresCompactlyWithMembersInAscendingByteOrder) {
  const auto sent = json::parse(
      R"({"version":2,"b":1,"a":2,"tasks":[{"z":true,"Z":null,"é":"ü","id":"t1"}],"n":2.5})");
  ASSERT_TRUE(write_workspace(access_, sent).has_value());
  EXPECT_EQ(file_bytes(workspace()),
            R"({"a":2,"b":1,"n":2.5,"tasks":[{"Z":null,"id":"t1","z":true,"é":"ü"}],"version":2})");
  auto read = read_workspace(access_);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->value(), file_bytes(workspace()));
  EXPECT_EQ(json::parse(read->value()), sent);
}

// Text that is not valid UTF-8 (a cut surrogate pair) must not make this and every later
// save fail: it is stored as U+FFFD.
TEST_F(StorageWorkspace, InvalidUtf8TextIsStoredAsReplacementCharacter) {
  json value = {{"version", 2}, {"title", "cut \xed\xa0\xbd emoji"}};
  ASSERT_TRUE(write_workspace(access_, value).has_value());
  auto read = read_workspace(access_);
  ASSERT_TRUE(read.has_value()) << read.error();
  const auto stored = json::parse(read->value());
  EXPECT_EQ(stored["title"], "cut \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd emoji");
  EXPECT_TRUE(write_workspace(access_, stored).has_value());
}

TEST_F(StorageWorkspace, RefusesNewValuesThatAreNotVersionTwoObjects) {
  put_file(workspace(), R"({"version":2,"kept":true})");
  const json refused[] = {
      json::parse(R"({"version":2.0})"),
      json::parse(R"({"version":"2"})"),
      json::parse(R"({"version":1})"),
      json::parse(R"({"version":-2})"),
      json::parse(R"({"version":null})"),
      json::object(),
      json::array({2}),
      json(2),
      json(nullptr),
  };
  for (const auto& value : refused) {
    auto written = write_workspace(access_, value);
    ASSERT_FALSE(written.has_value()) << value;
    EXPECT_EQ(written.error(), kUnsupported) << value;
  }
  EXPECT_EQ(file_bytes(workspace()), R"({"version":2,"kept":true})");
  EXPECT_FALSE(fs::exists(data_folder() / "workspace-v2.pending"));
}

TEST_F(StorageWorkspace, AcceptsVersionTwoHowEverTheIntegerIsHeld) {
  for (const json& version : {json(2), json(2u), json::parse("2")}) {
    EXPECT_TRUE(write_workspace(access_, {{"version", version}}).has_value()) << version;
  }
}

// A stored file the loader refuses is never overwritten: reads and writes answer its error
// and its bytes stay as they were.
TEST_F(StorageWorkspace, RefusedStoredFileBlocksReadsAndWrites) {
  struct Case {
    std::string stored;
    const char* error;
  };
  const Case cases[] = {
      {"[]", kUnsupported},
      {R"({"version":1,"tasks":[]})", kUnsupported},
      {R"({"version":2.0})", kUnsupported},
      {R"({"version":"2"})", kUnsupported},
      {R"({"tasks":[]})", kUnsupported},
      {R"({"version":2,"tasks":[)", kNotJson},
      {"", kNotJson},
      {"{\"version\":2,\"t\":\"\xff\"}", kNotJson},
  };
  for (const auto& c : cases) {
    put_file(workspace(), c.stored);
    auto read = read_workspace(access_);
    ASSERT_FALSE(read.has_value()) << c.stored;
    EXPECT_EQ(read.error(), c.error) << c.stored;
    auto written = write_workspace(access_, {{"version", 2}});
    ASSERT_FALSE(written.has_value()) << c.stored;
    EXPECT_EQ(written.error(), c.error) << c.stored;
    EXPECT_EQ(file_bytes(workspace()), c.stored);
  }
}

// A stored file is answered as its text, unchanged; whatever form the reader accepts reads
// as the value the reader builds of it.
TEST_F(StorageWorkspace, AcceptedStoredTextIsAnsweredAsStored) {
  const std::string cases[] = {
      R"({"version":2})",
      "\xef\xbb\xbf {\"version\":2}\n",
      R"({"version":1,"version":2})",
      R"({"\u0076ersion":2,"t":"\u00e9\ud83d\ude00","n":1e2})",
  };
  for (const auto& stored : cases) {
    put_file(workspace(), stored);
    auto read = read_workspace(access_);
    ASSERT_TRUE(read.has_value()) << stored << ": " << read.error();
    EXPECT_EQ(read->value(), stored);
    EXPECT_EQ(json::parse(read->value()), read_json(stored).value()) << stored;
  }
}

TEST_F(StorageWorkspace, DirectoryNamedLikeTheWorkspaceIsRefused) {
  fs::create_directories(workspace());
  auto read = read_workspace(access_);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), kInvalid);
  auto written = write_workspace(access_, {{"version", 2}});
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), kInvalid);
  EXPECT_TRUE(fs::is_directory(workspace()));
}

TEST_F(StorageWorkspace, LeftoverStagingFileIsIgnoredByReadsAndReplacedByTheNextWrite) {
  const auto staging = data_folder() / "workspace-v2.pending";
  put_file(staging, R"({"version":2,"half-written)");
  EXPECT_FALSE(read_workspace(access_).value().has_value());
  put_file(workspace(), R"({"version":2})");
  EXPECT_EQ(read_workspace(access_).value(), R"({"version":2})");

  ASSERT_TRUE(write_workspace(access_, {{"version", 2}, {"n", 1}}).has_value());
  EXPECT_EQ(file_bytes(workspace()), R"({"n":1,"version":2})");
  EXPECT_FALSE(fs::exists(staging));
}

TEST_F(StorageWorkspace, StoredFileOfExactlyTheLimitIsReadAndOneByteMoreIsRefused) {
  const std::string document = R"({"version":2})";
  std::string stored = document + std::string(kWorkspaceLimit - document.size(), ' ');
  put_file(workspace(), stored);
  auto read = read_workspace(access_);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->value(), stored);

  stored.push_back(' ');
  put_file(workspace(), stored);
  auto refused = read_workspace(access_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), kInvalid);
  auto written = write_workspace(access_, {{"version", 2}});
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), kInvalid);
  EXPECT_EQ(fs::file_size(workspace()), kWorkspaceLimit + 1);
}

TEST_F(StorageWorkspace, EncodingOfExactlyTheLimitIsStoredAndOneByteMoreIsTooLarge) {
  const auto padded = [](std::size_t encoded_size) {
    const std::size_t overhead = json({{"pad", ""}, {"version", 2}}).dump().size();
    return json({{"pad", std::string(encoded_size - overhead, 'a')}, {"version", 2}});
  };
  ASSERT_TRUE(write_workspace(access_, padded(kWorkspaceLimit)).has_value());
  EXPECT_EQ(fs::file_size(workspace()), kWorkspaceLimit);
  put_file(workspace(), R"({"version":2})");

  break_lock();  // the size is checked before the lock is taken
  auto written = write_workspace(access_, padded(kWorkspaceLimit + 1));
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "Workspace is too large.");
  EXPECT_EQ(file_bytes(workspace()), R"({"version":2})");
}

TEST_F(StorageWorkspace, BrokenLockRefusesBothCommandsAfterTheValueCheck) {
  put_file(workspace(), R"({"version":2})");
  break_lock();
  auto read = read_workspace(access_);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "Storage lock failed.");
  auto written = write_workspace(access_, {{"version", 2}, {"n", 1}});
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "Storage lock failed.");
  // The format check comes before the lock.
  EXPECT_EQ(error_of(write_workspace(access_, json::array())), kUnsupported);
  EXPECT_EQ(file_bytes(workspace()), R"({"version":2})");
}

TEST_F(StorageWorkspace, FailedReplacementsLeaveTheStoredBytes) {
  put_file(workspace(), R"({"version":2,"old":true})");
  ScriptedOps flush_fails;
  flush_fails.sync_file_error = EIO;
  EXPECT_EQ(error_of(write_workspace(access_, {{"version", 2}}, flush_fails.ops())),
            "Changes could not be flushed; previous data was preserved.");
  ScriptedOps rename_fails;
  rename_fails.rename_error = ENOENT;
  EXPECT_EQ(error_of(write_workspace(access_, {{"version", 2}}, rename_fails.ops())),
            "Changes could not replace stored data; previous data was preserved.");
  EXPECT_EQ(file_bytes(workspace()), R"({"version":2,"old":true})");
}

}  // namespace
}  // namespace vellacor::storage
