/*
 * Saves, reads, lists, removes and purges attachments in a temporary data folder and checks both
 * the answers and the files left on disk. An attachment is a file named by `opaque_key` of owner,
 * task and id plus `.bin`, holding a header line, 0x0A and the content; a `.pending` file beside
 * it is the staging file of a write. The tests compute these paths themselves, so they can plant
 * damaged, foreign or half-written files before a command runs. The fixture gives each test its
 * own data home and program.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "attachments/attachment_file.hpp"
#include "attachments/identifiers.hpp"
#include "shell/sealed_bytes.hpp"
#include "storage/data_home.hpp"
#include "support/headless_program.hpp"

namespace vellacor::attachments {
namespace {

namespace fs = std::filesystem;
using shell::Answer;

constexpr char kUnsupported[] = "Attachment type or size is unsupported (maximum 20 MB).";
// Also the answer when only the type differs, as for `abc` saved as image/png and then as
// image/jpeg.
constexpr char kDifferent[] = "Attachment ID already exists with different content.";

shell::Bytes as_bytes(std::string_view text) {
  return shell::Bytes(text.begin(), text.end());
}

// The seed is fixed, so each call with the same size gives the same bytes and a failure can be
// repeated. Each byte is the low eight bits of one draw, so large contents hold zeros and newlines
// too.
std::string random_bytes(std::size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// The commands as the page reaches them: through the real dispatcher, with the content of a
// save as the request body.
class AttachmentCommands : public ::testing::Test {
 protected:
  // Without `body` the call has no request body, and the content of a save must then come in the
  // `bytes` argument.
  Answer call(const char* command, nlohmann::json args,
              std::optional<shell::Bytes> body = std::nullopt) {
    return program.shell.invoke("main", command, std::move(args), std::move(body));
  }
  static nlohmann::json ids(std::string_view owner, std::string_view task, std::string_view id) {
    return {{"ownerId", owner}, {"taskId", task}, {"id", id}};
  }
  // Sends the content as the request body. Empty content is still a body, one of zero bytes, which
  // is different from having none.
  Answer save(std::string_view owner, std::string_view task, std::string_view id,
              std::string_view mime, std::string_view content) {
    auto args = ids(owner, task, id);
    args["mimeType"] = mime;
    return call("save_attachment", args, as_bytes(content));
  }
  Answer read(std::string_view owner, std::string_view task, std::string_view id) {
    return call("read_attachment", ids(owner, task, id));
  }
  Answer remove(std::string_view owner, std::string_view task, std::string_view id) {
    return call("remove_attachment", ids(owner, task, id));
  }
  // For answers expected to be JSON. A failed answer marks the test as failed and gives null, so
  // the test goes on; since null is also what a successful remove answers, the failure mark is
  // what tells them apart.
  nlohmann::json json_of(const Answer& answer) {
    EXPECT_TRUE(answer) << answer.error();
    return answer ? std::get<nlohmann::json>(*answer) : nlohmann::json();
  }
  fs::path folder() const { return home.data_folder() / kAttachmentFolder; }
  // All three identifiers go into the key, so the same id under another owner or task is another
  // file.
  fs::path key_path(std::string_view owner, std::string_view task, std::string_view id) const {
    return folder() / (opaque_key({owner, task, id}) + ".bin");
  }

  // Members are destroyed in reverse order, so the program is gone before its data folder is.
  testing::TempDataHome home;
  testing::HeadlessProgram program;
};

// The answer of a read: the type line, 0x0A, then the content.
std::pair<nlohmann::json, std::string> split_read(const Answer& answer) {
  // The answer must be a success that holds bytes. Only the first newline separates; later ones
  // belong to the content.
  const auto& bytes = std::get<shell::Bytes>(*answer);
  std::string text(bytes.begin(), bytes.end());
  const auto newline = text.find('\n');
  return {nlohmann::json::parse(text.substr(0, newline)), text.substr(newline + 1)};
}

TEST_F(AttachmentCommands, SavedContentReadsBackByteForByte) {
  // An odd size, 3,145,745 bytes, so copying only whole blocks would lose the tail.
  const std::string content = random_bytes(3 * 1024 * 1024 + 17);
  // The type is stored in lower case and without its parameters, so `Image/PNG; charset=binary`
  // comes back as `image/png`.
  auto saved = save("guest", "task-1", "att-1", "Image/PNG; charset=binary", content);
  EXPECT_EQ(json_of(saved),
            (nlohmann::json{{"id", "att-1"}, {"mimeType", "image/png"}, {"size", content.size()}}));

  auto stored = read("guest", "task-1", "att-1");
  ASSERT_TRUE(stored) << stored.error();
  auto [type, bytes] = split_read(stored);
  EXPECT_EQ(type, (nlohmann::json{{"mimeType", "image/png"}}));
  // Compared as a plain truth value, so a mismatch does not print megabytes of random bytes.
  EXPECT_TRUE(bytes == content);

  // Private to the user: the file and the folders made for it.
  EXPECT_EQ(testing::mode_of(key_path("guest", "task-1", "att-1")), 0600u);
  EXPECT_EQ(testing::mode_of(folder()), 0700u);
  EXPECT_EQ(testing::mode_of(home.data_folder()), 0700u);
  // A finished save leaves no staging file behind.
  EXPECT_FALSE(
      fs::exists(fs::path(key_path("guest", "task-1", "att-1")).replace_extension("pending")));
}

// A large body as the window hands it over: a sealed memory file, mapped, that the body names.
shell::Body sealed_body(std::string_view content) {
  auto sealed = shell::SealedBytes::of(content);
  EXPECT_TRUE(sealed) << sealed.error();
  // The content must not be empty, because `mmap` refuses a length of zero.
  void* mapped = ::mmap(nullptr, content.size(), PROT_READ, MAP_SHARED, sealed->fd(), 0);
  EXPECT_NE(mapped, MAP_FAILED);
  const auto length = content.size();
  // The deleter unmaps the memory and also holds a copy of the sealed object, so both last as long
  // as the body keeps `keeper`. The length is captured because `munmap` needs it.
  std::shared_ptr<const void> keeper(mapped, [length, sealed = *sealed](const void* at) {
    ::munmap(const_cast<void*>(at), length);
  });
  return shell::Body(std::move(keeper), static_cast<const std::uint8_t*>(mapped), length,
                     sealed->fd());
}

TEST_F(AttachmentCommands, ContentInASealedFileIsStoredFromTheFile) {
  const std::string content = random_bytes(2 * 1024 * 1024 + 5);
  // Builds the whole `Call` itself, since the fixture's `call` takes only bytes in memory.
  auto save_sealed = [&](std::string_view id, std::string_view bytes) {
    shell::Call call{"save_attachment", ids("o", "t", id)};
    call.args["mimeType"] = "application/pdf";
    call.window = "main";
    call.body = sealed_body(bytes);
    return program.shell.invoke(std::move(call));
  };
  EXPECT_EQ(
      json_of(save_sealed("a", content)),
      (nlohmann::json{{"id", "a"}, {"mimeType", "application/pdf"}, {"size", content.size()}}));
  auto [type, bytes] = split_read(read("o", "t", "a"));
  EXPECT_TRUE(bytes == content);

  // The same checks as for bytes in memory: the same content again is harmless, other
  // content under the id is refused.
  EXPECT_TRUE(save_sealed("a", content));
  // Drops the first byte, so both length and content differ. The temporary string lives until the
  // call has returned.
  auto refused = save_sealed("a", content.substr(1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kDifferent);
  EXPECT_TRUE(std::get<1>(split_read(read("o", "t", "a"))) == content);
}

TEST_F(AttachmentCommands, ContentMayComeAsJsonArray) {
  // 0 and 255 are the ends of the byte range, and 10 is the newline that also ends the type line
  // of a read.
  auto saved = call("save_attachment", {{"ownerId", "o"},
                                        {"taskId", "t"},
                                        {"id", "a"},
                                        {"mimeType", "application/pdf"},
                                        {"bytes", {0, 10, 255}}});
  EXPECT_EQ(json_of(saved)["size"], 3);
  auto [type, bytes] = split_read(read("o", "t", "a"));
  // The length is given because the first byte is zero and would end the literal at once.
  EXPECT_EQ(bytes, std::string("\x00\x0a\xff", 3));

  // In `{1, 256}` the first element is good, so the check must go past it. A base64 text is
  // refused as a whole, for it is not a sequence.
  const struct {
    nlohmann::json bytes;
    const char* reason;
  } refused[] = {
      {{1, 256}, "invalid value: integer `256`, expected u8"},
      {{-1}, "invalid value: integer `-1`, expected u8"},
      {{"1"}, "invalid type: string \"1\", expected u8"},
      {{1.5}, "invalid type: floating point `1.5`, expected u8"},
      {"AQI=", "invalid type: string \"AQI=\", expected a sequence"},
  };
  for (const auto& c : refused) {
    auto answer = call("save_attachment", {{"ownerId", "o"},
                                           {"taskId", "t"},
                                           {"id", "b"},
                                           {"mimeType", "image/png"},
                                           {"bytes", c.bytes}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              std::string("invalid args `bytes` for command `save_attachment`: ") + c.reason);
  }
  // With neither a request body nor `bytes`, the save is answered like any other missing argument.
  auto missing = call("save_attachment",
                      {{"ownerId", "o"}, {"taskId", "t"}, {"id", "b"}, {"mimeType", "image/png"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "invalid args `bytes` for command `save_attachment`: command save_attachment missing "
            "required key bytes");
}

TEST_F(AttachmentCommands, RepeatedSaveIsHarmlessAndDifferentContentIsRefused) {
  ASSERT_TRUE(save("o", "t", "a", "image/png", "abc"));
  // `struct` is needed because the function `stat` hides the type of the same name.
  struct stat before {};
  ASSERT_EQ(::stat(key_path("o", "t", "a").c_str(), &before), 0);

  auto again = save("o", "t", "a", "IMAGE/PNG; q=1", "abc");
  EXPECT_EQ(json_of(again), (nlohmann::json{{"id", "a"}, {"mimeType", "image/png"}, {"size", 3}}));
  struct stat after {};
  ASSERT_EQ(::stat(key_path("o", "t", "a").c_str(), &after), 0);
  // A file put in place by a rename would have another inode.
  EXPECT_EQ(after.st_ino, before.st_ino);  // not written again

  const std::string stored = testing::file_bytes(key_path("o", "t", "a"));
  // The same length with one byte changed, a longer content that starts the same, and the same
  // content under another type.
  for (auto [mime, content] : {std::pair{"image/png", "abd"}, std::pair{"image/png", "abcd"},
                               std::pair{"image/jpeg", "abc"}}) {
    auto refused = save("o", "t", "a", mime, content);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kDifferent);
  }
  EXPECT_EQ(testing::file_bytes(key_path("o", "t", "a")), stored);
}

TEST_F(AttachmentCommands, SizeAndTypeAreCheckedBeforeAnythingElse) {
  // Content of exactly `kContentLimit` bytes is accepted; the first case below adds one byte and
  // is refused.
  const std::string largest(kContentLimit, 'x');
  EXPECT_TRUE(save("o", "t", "largest", "audio/mpeg", largest));
  // The owner `..` would otherwise be answered with "Invalid attachment identifier.", so these
  // cases also fix the order of the checks.
  const struct {
    const char* owner;
    const char* mime;
    std::string content;
  } cases[] = {
      {"o", "audio/mpeg", largest + "x"}, {"o", "audio/mpeg", ""},
      {"o", "audio/aac", "abc"},          {"o", "", "abc"},
      {"..", "audio/mpeg", ""},  // the identifiers are not looked at
      {"..", "audio/aac", "abc"},
  };
  for (const auto& c : cases) {
    auto refused = save(c.owner, "t", "a", c.mime, c.content);
    ASSERT_FALSE(refused) << c.mime;
    EXPECT_EQ(refused.error(), kUnsupported);
  }
  EXPECT_FALSE(fs::exists(key_path("o", "t", "a")));
}

TEST_F(AttachmentCommands, InvalidIdentifiersAreRefused) {
  const std::string long_owner(241, 'o');
  for (const std::string& owner : {long_owner, std::string(".."), std::string("a\\b")}) {
    // All the calls run before the loop body starts. The bad text stands in turn as owner, as task
    // in the second save and as id in the second read.
    for (auto answer :
         {save(owner, "t", "a", "image/png", "x"), read(owner, "t", "a"), remove(owner, "t", "a"),
          save("o", owner, "a", "image/png", "x"), read("o", "t", owner)}) {
      ASSERT_FALSE(answer) << owner;
      EXPECT_EQ(answer.error(), "Invalid attachment identifier.");
    }
    // These two commands take only an owner and have a sentence of their own for a bad one.
    for (const char* command : {"list_attachments", "purge_attachments"}) {
      auto answer = call(command, {{"ownerId", owner}});
      ASSERT_FALSE(answer) << owner;
      EXPECT_EQ(answer.error(), "Invalid attachment owner.");
    }
  }
}

TEST_F(AttachmentCommands, MissingAttachment) {
  auto missing = read("o", "t", "a");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Attachment is unavailable on this computer.");
  // Removing, listing and purging nothing are successes; of these commands only a read treats
  // absence as an error.
  EXPECT_EQ(json_of(remove("o", "t", "a")), nullptr);
  EXPECT_EQ(json_of(call("list_attachments", {{"ownerId", "o"}})), nlohmann::json::array());
  EXPECT_EQ(json_of(call("purge_attachments", {{"ownerId", "o"}})), 0);
  // None of the four calls may create the folder.
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(AttachmentCommands, RemoveDeletesOnlyAValidAttachment) {
  ASSERT_TRUE(save("o", "t", "a", "image/png", "abc"));
  const auto staging = fs::path(key_path("o", "t", "a")).replace_extension("pending");
  // Remove leaves the staging file beside the attachment alone, whereas a purge also deletes those
  // whose header names the owner.
  testing::put_file(staging, "leftover");
  EXPECT_EQ(json_of(remove("o", "t", "a")), nullptr);
  EXPECT_FALSE(fs::exists(key_path("o", "t", "a")));
  EXPECT_TRUE(fs::exists(staging));
}

TEST_F(AttachmentCommands, DamagedOrForeignFileAtKeyIsNeverTouched) {
  // The first file has no header that can be read. The second has a well-formed one whose size, 3,
  // fits `abc`, so the owner `other` is all that disagrees with the key.
  const struct {
    std::string file;
    const char* error;
  } cases[] = {
      {"no header line", "Attachment metadata is damaged."},
      {encode_header({"other", "t", {"a", "image/png", 3}}) + "\nabc",
       "Attachment ownership or content is invalid."},
  };
  for (const auto& c : cases) {
    testing::put_file(key_path("o", "t", "a"), c.file);
    for (auto answer :
         {save("o", "t", "a", "image/png", "abc"), read("o", "t", "a"), remove("o", "t", "a")}) {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), c.error);
    }
    // The save offered the same content as the foreign file holds, and even that must leave the
    // file as it was.
    EXPECT_EQ(testing::file_bytes(key_path("o", "t", "a")), c.file);
  }
}

TEST_F(AttachmentCommands, ListAndPurgeTouchOnlyTheOwnersFiles) {
  ASSERT_TRUE(save("me", "t1", "a1", "image/png", "abc"));
  ASSERT_TRUE(save("me", "t2", "a2", "audio/ogg", "defg"));
  ASSERT_TRUE(save("other", "t1", "a1", "image/png", "xyz"));
  // My staging file with a complete header, and one cut short inside its header.
  const AttachmentHeader staged{"me", "t3", {"a3", "image/gif", 5}};
  // The header announces 5 bytes and only 2 follow. The complete header is enough for a purge to
  // count the file as the owner's.
  testing::put_file(folder() / (opaque_key({"me", "t3", "a3"}) + ".pending"),
                    encode_header(staged) + "\nab");
  // The text starts with the right owner, but the header is never closed, so the file is not taken
  // as the owner's and survives the purge.
  testing::put_file(folder() / (opaque_key({"me", "t4", "a4"}) + ".pending"),
                    "{\"ownerId\":\"me\"");
  // My file cut short after its header: listed with the size its header gives.
  const AttachmentHeader cut{"me", "t5", {"a5", "image/png", 100}};
  testing::put_file(key_path("me", "t5", "a5"), encode_header(cut) + "\nshort");
  // An intact header under a name that is not its key, a link to my file, a folder, and a
  // foreign file.
  const std::string mine = testing::file_bytes(key_path("me", "t1", "a1"));
  testing::put_file(folder() / (opaque_key({"me", "t1", "zz"}) + ".bin"), mine);
  fs::create_symlink(key_path("me", "t1", "a1"),
                     folder() / (opaque_key({"me", "t6", "a6"}) + ".bin"));
  fs::create_directory(folder() / "sub.bin");
  testing::put_file(folder() / "notes.txt", "hello");

  auto listing = json_of(call("list_attachments", {{"ownerId", "me"}}));
  std::vector<nlohmann::json> entries(listing.begin(), listing.end());
  // The test does not rely on the order of the listing. JSON objects compare member by member in
  // key order, so this sorts by `id`.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(nlohmann::json(entries),
            (nlohmann::json{{{"id", "a1"}, {"size", 3}, {"taskId", "t1"}},
                            {{"id", "a2"}, {"size", 4}, {"taskId", "t2"}},
                            {{"id", "a5"}, {"size", 100}, {"taskId", "t5"}}}));
  // A listing takes the size from the header, 100, while a read compares it with the 5 bytes
  // really there and refuses.
  auto cut_read = read("me", "t5", "a5");
  ASSERT_FALSE(cut_read);
  EXPECT_EQ(cut_read.error(), "Attachment ownership or content is invalid.");

  EXPECT_EQ(json_of(call("purge_attachments", {{"ownerId", "me"}})), 4);  // a1, a2, a5, a3.pending
  // Comparing the complete set of names catches both a file deleted too many and one left over.
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder())) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{opaque_key({"other", "t1", "a1"}) + ".bin",
                                         opaque_key({"me", "t4", "a4"}) + ".pending",
                                         opaque_key({"me", "t1", "zz"}) + ".bin",
                                         opaque_key({"me", "t6", "a6"}) + ".bin", "sub.bin",
                                         "notes.txt"}));
  // The misnamed copy and the link are still in the folder, yet neither is listed.
  EXPECT_EQ(json_of(call("list_attachments", {{"ownerId", "me"}})), nlohmann::json::array());
  EXPECT_EQ(json_of(call("list_attachments", {{"ownerId", "other"}})).size(), 1u);
  EXPECT_EQ(json_of(call("purge_attachments", {{"ownerId", "me"}})), 0);
}

TEST_F(AttachmentCommands, UnusableFolderIsReported) {
  // With a plain file at the folder's path, the folder can be neither opened nor created.
  testing::put_file(folder(), "a file where the folder belongs");
  for (const char* command : {"list_attachments", "purge_attachments"}) {
    auto answer = call(command, {{"ownerId", "o"}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Attachment folder could not be read.");
  }
  // A save reports the same obstacle with a different sentence from the listing commands.
  auto saved = save("o", "t", "a", "image/png", "abc");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Stored data could not be read; the original file was preserved.");
}

TEST_F(AttachmentCommands, FailedWriteLeavesNoFileAtTheKey) {
  // A folder in the place of the staging file makes the write fail before anything reaches the
  // key. The call also creates the attachment folder, so that step is not what fails.
  fs::create_directories(fs::path(key_path("o", "t", "a")).replace_extension("pending"));
  auto saved = save("o", "t", "a", "image/png", "abc");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Changes could not be staged; previous data was preserved.");
  EXPECT_FALSE(fs::exists(key_path("o", "t", "a")));
}

}  // namespace
}  // namespace vellacor::attachments
