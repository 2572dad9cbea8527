/*
 * Checks the stored attachment format: a one-line JSON header, a newline, then the raw content.
 * The first tests write and read the header on its own. The fixture tests put whole files on disk
 * and load them for owner "o", task "t" and id "a", telling absent, damaged and foreign files
 * apart. The last test covers how those three identifiers become a path, and that a bad one yields
 * an error instead.
 */
#include "attachments/attachment_file.hpp"

#include <gtest/gtest.h>

#include "attachments/identifiers.hpp"
#include "storage/data_home.hpp"

namespace vellacor::attachments {
namespace {

using testing::put_file;

const AttachmentHeader kHeader{"o", "t", {"a", "image/png", 3}};

TEST(AttachmentFile, HeaderLineIsCompactInDeclaredOrder) {
  EXPECT_EQ(
      encode_header(kHeader),
      R"({"ownerId":"o","taskId":"t","descriptor":{"id":"a","mimeType":"image/png","size":3}})");
  // Quotes in identifiers take two bytes, so the longest header fits the 2,047-byte limit.
  const std::string quotes(240, '"');
  // Each identifier of 240 quotes is escaped to 480 bytes, 1,440 for the three. Keys, punctuation,
  // the type and an eight-digit size add the other 94.
  EXPECT_EQ(encode_header({quotes, quotes, {quotes, "application/pdf", kContentLimit}}).size(),
            1534u);
}

// Key order, unknown keys and outer whitespace are free, and arrays may replace objects by
// position. Missing, repeated or wrongly typed fields and surplus array elements are refused.
TEST(AttachmentFile, HeaderReading) {
  const std::string nul(1, '\0');
  const std::string whole =
      R"({"ownerId":"o","taskId":"t","descriptor":{"id":"a","mimeType":"image/png","size":3}})";
  const struct {
    std::string line;
    bool valid;
  } cases[] = {
      // Nothing may follow the header, not even behind a NUL byte.
      {whole + nul + "trailing", false},
      {whole + nul, false},
      {whole + " " + nul + " ", false},
      {R"({"ownerId":"o","taskId":"t","descriptor":{"id":"a","mimeType":"image/png","size":3}})",
       true},
      {R"({"descriptor":{"size":3,"mimeType":"image/png","id":"a"},"taskId":"t","ownerId":"o"})",
       true},
      {R"({"ownerId":"o","taskId":"t","label":"x","descriptor":{"id":"a","mimeType":"image/png","size":3,"x":[]}})",
       true},
      {R"(["o","t",["a","image/png",3]])", true},
      {" \t{\"ownerId\":\"o\",\"taskId\":\"t\",\"descriptor\":[\"a\",\"image/png\",3]}\r ", true},
      {R"({"ownerId":"o","ownerId":"o","taskId":"t","descriptor":["a","image/png",3]})", false},
      {R"({"ownerId":"o","taskId":"t","descriptor":{"id":"a","id":"a","mimeType":"image/png","size":3}})",
       false},
      {R"({"taskId":"t","descriptor":["a","image/png",3]})", false},
      {R"({"ownerId":1,"taskId":"t","descriptor":["a","image/png",3]})", false},
      {R"({"ownerId":"o","taskId":"t","descriptor":["a","image/png",-3]})", false},
      {R"({"ownerId":"o","taskId":"t","descriptor":["a","image/png",3.0]})", false},
      {R"({"ownerId":"o","taskId":"t","descriptor":["a","image/png",18446744073709551616]})",
       false},
      {R"({"ownerId":"o","taskId":"t","descriptor":["a","image/png"]})", false},
      {R"(["o","t",["a","image/png",3],"extra"])", false},
      {R"({"ownerId":"o","taskId":"t","descriptor":["a","image/png",3]} x)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_header(c.line).has_value(), c.valid) << c.line;
  // The largest unsigned 64-bit size still parses, while one more is refused above. Parsing does
  // not apply the content limit.
  auto header = parse_header(R"(["o","t",["a","image/png",18446744073709551615]])");
  ASSERT_TRUE(header);
  EXPECT_EQ(header->descriptor.size, 18446744073709551615u);
}

class AttachmentFileLoad : public testing::DataHomeTest {
 protected:
  // The name is arbitrary: loading takes the path as given and judges the file's identity by its
  // header.
  std::filesystem::path path() const { return root_ / "attachment.bin"; }
  Result<std::optional<LoadedAttachment>> load() { return load_attachment(path(), "o", "t", "a"); }
};

TEST_F(AttachmentFileLoad, ReadsHeaderAndContent) {
  // A missing file is no error: the result succeeds but holds an empty optional.
  auto nothing = load();
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(*nothing);
  // The content has a newline of its own, so only the first one in the file may end the header.
  put_file(path(), encode_header(kHeader) + "\n" + std::string("a\nb", 3));
  auto loaded = load();
  ASSERT_TRUE(loaded && *loaded) << loaded.error();
  EXPECT_EQ((*loaded)->content(), std::string("a\nb", 3));
  EXPECT_EQ((*loaded)->header.descriptor.mime_type, "image/png");
}

TEST_F(AttachmentFileLoad, RefusesDamagedAndForeignFiles) {
  const std::string line = encode_header(kHeader);
  // A header line padded with spaces so that the 0x0A lands at a chosen position.
  auto padded = [&](std::size_t newline_at) {
    // newline_at counts from zero and must be at least line.size(), or the unsigned subtraction
    // wraps. At 2047 the header still fits; at 2048 it is one byte too long.
    return line + std::string(newline_at - line.size(), ' ') + "\nabc";
  };
  // Damaged means no readable header line was found. Foreign means the header parses but disagrees
  // with the request, the content length or the accepted types: a declared size of 3 fails with
  // both "abcd" and "ab".
  const struct {
    std::string file;
    const char* error;  // nullptr: read
  } cases[] = {
      {padded(2047), nullptr},
      {padded(2048), kDamaged},
      {"", kDamaged},
      {"\nabc", kDamaged},
      {std::string(100, 'x'), kDamaged},
      {"{\"ownerId\":\"o\"}\nabc", kDamaged},
      {line + std::string(1, '\0') + "x\nabc", kDamaged},
      {line + "\nabcd", kForeign},
      {line + "\nab", kForeign},
      {encode_header({"other", "t", {"a", "image/png", 3}}) + "\nabc", kForeign},
      {encode_header({"o", "t2", {"a", "image/png", 3}}) + "\nabc", kForeign},
      {encode_header({"o", "t", {"b", "image/png", 3}}) + "\nabc", kForeign},
      {encode_header({"o", "t", {"a", "IMAGE/PNG", 3}}) + "\nabc", kForeign},
      {encode_header({"o", "t", {"a", "audio/aac", 3}}) + "\nabc", kForeign},
  };
  for (const auto& c : cases) {
    put_file(path(), c.file);
    auto loaded = load();
    if (c.error == nullptr) {
      EXPECT_TRUE(loaded && *loaded) << c.file.substr(0, 40);
    } else {
      ASSERT_FALSE(loaded) << c.file.substr(0, 40);
      EXPECT_EQ(loaded.error(), c.error) << c.file.substr(0, 40);
    }
    EXPECT_EQ(testing::file_bytes(path()), c.file);  // reading never repairs
  }
}

TEST_F(AttachmentFileLoad, LargestFileIsReadOneByteMoreIsRefused) {
  const std::string line = encode_header({"o", "t", {"a", "image/png", kContentLimit}});
  // Spaces push the newline to the last byte of the header window, so header and content both
  // reach their maximum and the file is exactly kFileLimit bytes.
  const std::string file = line + std::string(kHeaderWindow - 1 - line.size(), ' ') + "\n" +
                           std::string(kContentLimit, 'z');
  ASSERT_EQ(file.size(), kFileLimit);
  put_file(path(), file);
  auto loaded = load();
  ASSERT_TRUE(loaded && *loaded) << loaded.error();
  EXPECT_EQ((*loaded)->content().size(), kContentLimit);

  put_file(path(), file + "z");
  loaded = load();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(),
            "Stored data is invalid or too large; the original file was preserved.");
}

// The file name holds only the opaque key of the three identifiers, in this order. Each refused
// row spoils a different position, so a check that skipped one of them would fail here.
TEST(AttachmentFilePath, ChecksEveryIdentifierFirst) {
  auto path = attachment_path("/data", "o", "t", "a");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, "/data/attachments-v1/" + opaque_key({"o", "t", "a"}) + ".bin");
  for (auto ids :
       {std::array{"", "t", "a"}, std::array{"o", "..", "a"}, std::array{"o", "t", "a/b"}}) {
    auto refused = attachment_path("/data", ids[0], ids[1], ids[2]);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kInvalidIdentifier);
  }
}

}  // namespace
}  // namespace vellacor::attachments
