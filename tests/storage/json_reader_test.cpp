/*
 * Exercises read_json, which turns a text into one JSON value or an error sentence, and
 * nested_within, which tests the depth of a value already built. Tables pair a text or value with
 * the outcome it must have, and nlohmann's own parser supplies the values that a successful read
 * must equal. The two helpers at the top build the deep texts for the nesting test. The tests
 * share no state and can run in any order.
 */
#include "storage/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellacor::storage {
namespace {

using nlohmann::json;

std::string nested(std::size_t depth, char open, char close) {
  return std::string(depth, open) + std::string(depth, close);
}

// The innermost key needs a value, so a 1 ends the chain without adding a level: depth 2 gives
// {"k":{"k":1}}.
std::string nested_objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"k\":";
  text += "1";
  text += std::string(depth, '}');
  return text;
}

TEST(StorageJsonReader, ReadsOneValueAndNothingAfterIt) {
  const std::string nul(1, '\0');
  const struct {
    std::string text;
    bool read;
  } cases[] = {
      {R"({"version":2})", true},
      {" \t\r\n[1,2] \n", true},
      {"\xEF\xBB\xBF{}", true},
      // nlohmann alone stops at a NUL byte and would take these.
      {"{\"version\":2}" + nul + "anything", false},
      {"{\"version\":2} " + nul, false},
      {"2" + nul, false},
      {nul, false},
      {"\"a" + nul + "b\"", false},
      {R"({"version":2} x)", false},
      {R"({}{})", false},
      {"", false},
      {"[1", false},
  };
  for (const auto& [text, read] : cases) {
    EXPECT_EQ(read_json(text).has_value(), read) << "for " << text;
  }
}

TEST(StorageJsonReader, NestingIsLimitedWithoutRecursion) {
  const std::size_t limit = kMaxJsonDepth;
  // Arrays and objects count toward one depth: nested_objects(limit) is read on its own but
  // refused inside one more array.
  const struct {
    std::string text;
    bool read;
  } cases[] = {
      {nested(limit, '[', ']'), true},
      {nested(limit + 1, '[', ']'), false},
      {nested_objects(limit), true},
      {nested_objects(limit + 1), false},
      {"[" + nested_objects(limit) + "]", false},
      // Far deeper than any call stack.
      {nested(1'000'000, '[', ']'), false},
      {nested_objects(200'000), false},
  };
  for (const auto& [text, read] : cases) {
    auto value = read_json(text);
    EXPECT_EQ(value.has_value(), read) << "for " << text.size() << " bytes";
    if (!read) {
      // The sentence spells out the number, so this holds only while kMaxJsonDepth is 512.
      EXPECT_EQ(value.error(), "nesting deeper than 512 levels");
    }
  }
}

TEST(StorageJsonReader, RepeatedMembersCountLastOrAreRefused) {
  const std::string text = R"({"a":1,"list":[{"t":1},{"t":2,"t":3}],"a":{"b":[0,{"c":1,"c":2}]}})";
  std::vector<MemberPath> repeated;
  auto value = read_json(text, {.repeated = RepeatedMembers::LastWins, .repeated_at = &repeated});
  ASSERT_TRUE(value) << value.error();
  EXPECT_EQ(*value, json::parse(R"({"a":{"b":[0,{"c":2}]},"list":[{"t":1},{"t":3}]})"));
  // Repeats are listed in the order the text reaches them, with array positions as decimal
  // strings. The second t in element 1 of list therefore comes before the second a.
  EXPECT_EQ(repeated, (std::vector<MemberPath>{{"list", "1", "t"}, {"a"}, {"a", "b", "1", "c"}}));

  auto refused = read_json(text, {.repeated = RepeatedMembers::Refuse});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "duplicate field `t`");
  // Equal names in different objects are not repeated.
  EXPECT_TRUE(read_json(R"({"t":{"t":1},"u":[{"t":2}]})", {.repeated = RepeatedMembers::Refuse}));
}

TEST(StorageJsonReader, ReadsWhatNlohmannReads) {
  for (const char* text : {R"({"n":-0.5e3,"i":-9223372036854775808,"u":18446744073709551615})",
                           R"(["\u00e9\ud83d\ude00",true,false,null,{}])"}) {
    auto value = read_json(text);
    ASSERT_TRUE(value) << text;
    EXPECT_EQ(*value, json::parse(text));
    // nlohmann compares 1 and 1.0 as equal, so the dumps are compared as well to catch a number
    // read as another type.
    EXPECT_EQ(value->dump(), json::parse(text).dump());
  }
  auto broken = read_json("[1,]");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("syntax error"), std::string::npos) << broken.error();
}

TEST(StorageJsonReader, NestedWithinMeasuresAnyValue) {
  json deep = 1;
  // Each pass wraps the value in one more array, so the depth ends at exactly 300'000; the 1 in
  // the middle adds no level.
  for (int i = 0; i < 300'000; ++i) deep = json::array({std::move(deep)});
  EXPECT_FALSE(nested_within(deep));
  EXPECT_TRUE(nested_within(deep, 300'000));
  EXPECT_FALSE(nested_within(deep, 299'999));
  const struct {
    json value;
    std::size_t depth;
  } cases[] = {
      {1, 0}, {json::array(), 1}, {json::object(), 1}, {{{"a", {1, {2, json::object()}}}}, 4}};
  for (const auto& [value, depth] : cases) {
    EXPECT_TRUE(nested_within(value, depth)) << value.dump();
    // The depth is unsigned, so 0 - 1 would wrap to a huge limit that a scalar does fit within.
    if (depth > 0) {
      EXPECT_FALSE(nested_within(value, depth - 1)) << value.dump();
    }
  }
}

}  // namespace
}  // namespace vellacor::storage
