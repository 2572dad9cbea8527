/*
 * Checks that `parse_json_text` turns unpaired surrogate escapes into U+FFFD in strings and keys,
 * and that text which does not parse gives a reason without the library's exception prefix.
 */
#include "app/json_text.hpp"

#include <gtest/gtest.h>

namespace vellacor {
namespace {

TEST(AppJsonText, LoneSurrogatesReadAsReplacementCharacter) {
  struct Case {
    const char* text;
    const char* expected;  // the decoded string, UTF-8
  };
  // The second expected text is split before "b" because a hex escape takes every hex digit that
  // follows, and `\xBDb` would be one escape.
  const Case cases[] = {
      {R"("\ud83d")", "\xEF\xBF\xBD"},  // cut high half
      {R"("a\ude00b")",
       "a\xEF\xBF\xBD"
       "b"},                                                        // lone low half
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},                    // a proper pair stays
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},  // lone, then a pair
      {R"("\\ud83d")", "\\ud83d"},                                  // an escaped backslash
      {R"("x\ud83d")", "x\xEF\xBF\xBD"},                            // at the very end
  };
  for (const auto& c : cases) {
    auto value = parse_json_text(c.text);
    ASSERT_TRUE(value) << c.text << ": " << value.error();
    EXPECT_EQ(value->get<std::string>(), c.expected) << c.text;
  }
}

TEST(AppJsonText, KeysAndNestedValuesAreRepairedToo) {
  auto value = parse_json_text(R"({"\udc00":["\ud800"],"ok":"\u00e9"})");
  ASSERT_TRUE(value) << value.error();
  // `operator[]` inserts a missing key as null, so an unrepaired key shows up here as a mismatch.
  EXPECT_EQ((*value)["\xEF\xBF\xBD"][0], "\xEF\xBF\xBD");
  EXPECT_EQ((*value)["ok"], "\xC3\xA9");
}

TEST(AppJsonText, ReportsTheParsersReason) {
  for (const char* text : {"", "{", "[1,]", "\"\\uZZZZ\""}) {
    auto value = parse_json_text(text);
    ASSERT_FALSE(value) << text;
    EXPECT_FALSE(value.error().empty());
    EXPECT_EQ(value.error().find("[json.exception"), std::string::npos);
  }
}

}  // namespace
}  // namespace vellacor
