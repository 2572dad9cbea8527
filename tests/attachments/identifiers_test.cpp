/*
 * Pins the rules that identifiers and content types must meet before an attachment is stored.
 * Identifiers are checked for length and forbidden characters, and hashed into the opaque key that
 * names the file. Content types are first brought to a canonical form, then compared with a fixed
 * list.
 */
#include "attachments/identifiers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "attachments/content_type.hpp"

namespace vellacor::attachments {
namespace {

std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Stored files are named by these keys, so a changed digest would leave existing attachments
// unfindable.
TEST(AttachmentIdentifiers, OpaqueKeyVectors) {
  EXPECT_EQ(opaque_key({"abc"}),
            "ce91dc5eec0139adf091900d225971d6ad246a845bad791b5693a9d0d55dd391");
  EXPECT_EQ(opaque_key({"o", "t", "a"}),
            "92dfa3db09dbacf67155fc3c69e26487a680e26e89c42702ba3080c59b5dc385");
  EXPECT_EQ(opaque_key({""}), "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc");
  // Both lists join to "abc", so the boundaries between parts must enter the key.
  EXPECT_NE(opaque_key({"ab", "c"}), opaque_key({"a", "bc"}));
}

TEST(AttachmentIdentifiers, IdentifierRule) {
  // The limit counts bytes, not characters: 81 three-byte characters make 243 and fail. Only the
  // exact names "." and ".." are refused, not other leading dots.
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {repeat("a", 240), true},
      {repeat("a", 241), false},
      {repeat("\u4e2d", 80), true},  // three bytes each: 240 bytes
      {repeat("\u4e2d", 81), false},
      {"", false},
      {".", false},
      {"..", false},
      {"...", true},
      {".a", true},
      {"a b", true},
      {"a\tb", false},
      {"a\x7f", false},
      {"a\u0085", false},
      {"a\u009f", false},
      {"a\u00a0b", true},
      {"a/b", false},
      {"a\\b", false},
      {"\U0001F600", true},
      {"\xff", false},  // not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(valid_identifier(c.text), c.valid) << c.text;
}

TEST(AttachmentIdentifiers, ContentTypes) {
  EXPECT_EQ(canonical_mime("Image/PNG; charset=binary"), "image/png");
  EXPECT_EQ(canonical_mime(" audio/MPEG "), "audio/mpeg");
  // Cutting at the semicolon comes with trimming Unicode spaces, not just ASCII ones.
  EXPECT_EQ(canonical_mime("\u3000audio/ogg\u00a0;x"), "audio/ogg");
  EXPECT_EQ(canonical_mime(";image/png"), "");
  EXPECT_EQ(canonical_mime("IMAGE/\u00C9"), "image/\u00C9");  // only ASCII letters change

  for (const char* accepted : {"image/png", "image/gif", "image/jpeg", "image/webp", "image/heic",
                               "image/heif", "audio/mp4", "audio/wav", "audio/ogg", "audio/mpeg",
                               "audio/webm", "audio/x-m4a", "audio/x-wav", "application/pdf"}) {
    EXPECT_TRUE(valid_mime(accepted)) << accepted;
  }
  // The comparison is exact, so case and spaces must be normalised by canonical_mime beforehand.
  for (const char* refused :
       {"Image/png", "audio/aac", "image/jpg", "image/svg+xml", "", "image/png "}) {
    EXPECT_FALSE(valid_mime(refused)) << refused;
  }
}

}  // namespace
}  // namespace vellacor::attachments
