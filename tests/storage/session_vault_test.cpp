#include "storage/session_vault.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "storage/fake_keyring.hpp"
#include "storage/own_key_vault.hpp"

namespace vellacor::storage {
namespace {

using testing::FakeKeyring;

// An object of exactly `size` bytes: {"k":"xxx…"}.
std::string object_of_size(std::size_t size) {
  return "{\"k\":\"" + std::string(size - 8, 'x') + "\"}";
}

void break_lock(StorageAccess& access) {
  try {
    auto hold = access.take();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

struct RuleCase {
  const char* name;
  std::string text;
  std::optional<std::string> error;  // nothing: the text passes
};

TEST(SessionVault, TextRulesInOrder) {
  std::string wide;  // 600,000 three-byte characters: 1,800,000 bytes
  for (int i = 0; i < 600'000; ++i) wide += "\xE4\xB8\x80";
  const RuleCase cases[] = {
      {"exactly 1 MiB", object_of_size(1'048'576), std::nullopt},
      {"one byte more", object_of_size(1'048'577), "Session is too large."},
      {"counted in bytes", "{\"k\":\"" + wide + "\"}", "Session is too large."},
      {"too large and not JSON", std::string(1'048'577, '['), "Session is too large."},
      {"empty", "", "Session is not valid JSON."},
      {"white space only", " \n", "Session is not valid JSON."},
      {"object then a word", "{} word", "Session is not valid JSON."},
      {"two objects", "{}{}", "Session is not valid JSON."},
      {"cut short", "{\"a\":", "Session is not valid JSON."},
      {"byte order mark", "\xEF\xBB\xBF{}", "Session is not valid JSON."},
      {"NUL after the object", std::string("{}\0x", 4), "Session is not valid JSON."},
      {"array", "[]", "Session is not an object."},
      {"string", "\"{}\"", "Session is not an object."},
      {"null", "null", "Session is not an object."},
      {"number", " 1 ", "Session is not an object."},
      {"object with white space around", " \t\r\n{\"access_token\":\"a\"} \n", std::nullopt},
      {"deeply nested object",
       "{\"a\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}", std::nullopt},
  };
  for (const auto& c : cases) {
    auto result = validate_auth(c.text);
    if (c.error) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), *c.error) << c.name;
    } else {
      EXPECT_TRUE(result) << c.name << ": " << (result ? "" : result.error());
    }
  }
}

TEST(SessionVault, DecodeReportsBytesThatAreNotUtf8AsDamage) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\"a\":\"\xFF\"}", "Stored session is damaged; the original file was preserved."},
      {"{\"a\":\"\xC3\"}", "Stored session is damaged; the original file was preserved."},
      {"\xED\xA0\x80", "Stored session is damaged; the original file was preserved."},
      {"[1]", "Session is not an object."},
      {object_of_size(1'048'577), "Session is too large."},
  };
  for (const auto& [bytes, error] : cases) {
    auto text = decode_auth(bytes);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error(), error);
  }
  EXPECT_EQ(decode_auth("{\"name\":\"\xE9\x9B\xB2\"}\n").value(), "{\"name\":\"\xE9\x9B\xB2\"}\n");
}

TEST(SessionVault, RoundTripKeepsTheTextByteForByte) {
  StorageAccess access;
  FakeKeyring keyring;
  EXPECT_EQ(read_auth(access, keyring).value(), nullptr);

  const std::string session = "  {\"b\":1, \"a\":[2.0, \"\\u00e9\"]}\n\t";
  ASSERT_TRUE(write_auth(access, keyring, session));
  EXPECT_EQ(keyring.items.at(kSessionAccount), session);
  EXPECT_EQ(read_auth(access, keyring).value(), session);

  ASSERT_TRUE(write_auth(access, keyring, std::string("{\"second\":true}")));
  EXPECT_EQ(keyring.items.size(), 1u);
  EXPECT_EQ(read_auth(access, keyring).value(), "{\"second\":true}");
}

TEST(SessionVault, RemovingIsIdempotent) {
  StorageAccess access;
  FakeKeyring keyring;
  EXPECT_TRUE(write_auth(access, keyring, std::nullopt));
  ASSERT_TRUE(write_auth(access, keyring, std::string("{}")));
  EXPECT_TRUE(write_auth(access, keyring, std::nullopt));
  EXPECT_TRUE(write_auth(access, keyring, std::nullopt));
  EXPECT_TRUE(keyring.items.empty());
  EXPECT_EQ(read_auth(access, keyring).value(), nullptr);
}

TEST(SessionVault, RefusedTextLeavesTheStoredSession) {
  StorageAccess access;
  FakeKeyring keyring;
  ASSERT_TRUE(write_auth(access, keyring, std::string("{\"kept\":1}")));
  for (const char* refused : {"", "[]", "{} word"}) {
    EXPECT_FALSE(write_auth(access, keyring, std::string(refused))) << refused;
  }
  EXPECT_FALSE(write_auth(access, keyring, object_of_size(1'048'577)));
  EXPECT_EQ(read_auth(access, keyring).value(), "{\"kept\":1}");
}

TEST(SessionVault, DamagedItemIsReportedOnEveryReadUntilTheNextGoodWrite) {
  StorageAccess access;
  FakeKeyring keyring;
  keyring.items[kSessionAccount] = "{\"token\":\"\xC0\xAF\"}";
  for (int read = 0; read < 2; ++read) {
    auto answer = read_auth(access, keyring);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "Stored session is damaged; the original file was preserved.");
  }
  EXPECT_EQ(keyring.items.at(kSessionAccount), "{\"token\":\"\xC0\xAF\"}");
  // A refused write does not repair it; a good one does.
  EXPECT_FALSE(write_auth(access, keyring, std::string("[]")));
  EXPECT_FALSE(read_auth(access, keyring));
  ASSERT_TRUE(write_auth(access, keyring, std::string("{\"token\":\"new\"}")));
  EXPECT_EQ(read_auth(access, keyring).value(), "{\"token\":\"new\"}");

  keyring.items[kSessionAccount] = "not json";
  EXPECT_EQ(read_auth(access, keyring).error(), "Session is not valid JSON.");
}

TEST(SessionVault, KeyringFailuresAnswerTheirOwnSentence) {
  StorageAccess access;
  FakeKeyring keyring;
  ASSERT_TRUE(write_auth(access, keyring, std::string("{\"old\":1}")));

  keyring.fail_store = true;
  EXPECT_EQ(write_auth(access, keyring, std::string("{\"new\":1}")).error(),
            "The system keyring could not protect this session.");
  EXPECT_EQ(keyring.items.at(kSessionAccount), "{\"old\":1}");

  keyring.fail_remove = true;
  EXPECT_EQ(write_auth(access, keyring, std::nullopt).error(), "Session could not be removed.");

  keyring.fail_find = true;
  EXPECT_EQ(read_auth(access, keyring).error(),
            "The system keyring could not restore this session.");
}

TEST(SessionVault, BrokenStorageLockTouchesNothing) {
  StorageAccess access;
  FakeKeyring keyring;
  keyring.items[kSessionAccount] = "{}";
  break_lock(access);
  EXPECT_EQ(read_auth(access, keyring).error(), "Storage lock failed.");
  EXPECT_EQ(write_auth(access, keyring, std::string("{\"a\":1}")).error(), "Storage lock failed.");
  EXPECT_EQ(write_auth(access, keyring, std::nullopt).error(), "Storage lock failed.");
  EXPECT_EQ(read_own_ai_key(access, keyring).error(), "Storage lock failed.");
  EXPECT_EQ(keyring.items.at(kSessionAccount), "{}");
}

TEST(OwnKeyVault, KeyIsKeptUnchangedBesideTheSession) {
  StorageAccess access;
  FakeKeyring keyring;
  EXPECT_EQ(read_own_ai_key(access, keyring).value(), nullptr);
  ASSERT_TRUE(write_own_ai_key(access, keyring, std::string(" sk-abc ")));
  ASSERT_TRUE(write_auth(access, keyring, std::string("{}")));
  EXPECT_EQ(read_own_ai_key(access, keyring).value(), " sk-abc ");
  EXPECT_EQ(keyring.items.at(kOwnKeyAccount), " sk-abc ");

  // An empty text and nothing both remove the key, and only the key.
  ASSERT_TRUE(write_own_ai_key(access, keyring, std::string("")));
  EXPECT_EQ(read_own_ai_key(access, keyring).value(), nullptr);
  ASSERT_TRUE(write_own_ai_key(access, keyring, std::string("k")));
  ASSERT_TRUE(write_own_ai_key(access, keyring, std::nullopt));
  EXPECT_EQ(read_own_ai_key(access, keyring).value(), nullptr);
  EXPECT_EQ(read_auth(access, keyring).value(), "{}");
}

TEST(OwnKeyVault, RecordsWhetherAKeyIsStored) {
  StorageAccess access;
  FakeKeyring keyring;
  OwnKeyPresence stored = false;
  ASSERT_TRUE(write_own_ai_key(access, keyring, std::string("sk-abc"), &stored));
  EXPECT_TRUE(stored);
  ASSERT_TRUE(write_own_ai_key(access, keyring, std::string(""), &stored));
  EXPECT_FALSE(stored);

  // Another process may have stored one meanwhile: reading tells.
  keyring.items[kOwnKeyAccount] = "sk-elsewhere";
  ASSERT_TRUE(read_own_ai_key(access, keyring, &stored));
  EXPECT_TRUE(stored);

  // A failed write leaves what was known.
  keyring.fail_store = true;
  EXPECT_FALSE(write_own_ai_key(access, keyring, std::string("sk-new"), &stored));
  EXPECT_TRUE(stored);
}

TEST(OwnKeyVault, KeyringFailuresAreErrors) {
  StorageAccess access;
  FakeKeyring keyring;
  keyring.fail_store = true;
  EXPECT_EQ(write_own_ai_key(access, keyring, std::string("k")).error(),
            "The system keyring could not store this key.");
  keyring.fail_remove = true;
  EXPECT_EQ(write_own_ai_key(access, keyring, std::nullopt).error(),
            "The system keyring could not remove this key.");
  keyring.fail_find = true;
  EXPECT_EQ(read_own_ai_key(access, keyring).error(),
            "The system keyring could not read this key.");
  keyring.fail_find = false;
  keyring.items[kOwnKeyAccount] = "\xFF";
  EXPECT_EQ(read_own_ai_key(access, keyring).error(), "The stored key is damaged.");
}

}  // namespace
}  // namespace vellacor::storage
