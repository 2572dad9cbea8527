/*
 * Compares the compact JSON encoder byte for byte with nlohmann's own dump. Hand-picked values
 * cover the tricky escapes, numbers and broken UTF-8, and seeded random documents cover
 * combinations. One nesting test goes deeper than the reference can be trusted to recurse, so its
 * expected text is built by hand.
 */
#include "storage/json_encoder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "json_random.hpp"

namespace vellacor::storage {
namespace {

using nlohmann::json;
using testing::pick;
using testing::random_text;

std::string reference(const json& value) {
  // Indent -1 gives the compact form, false leaves non-ASCII text unescaped, and replace turns
  // invalid UTF-8 into U+FFFD where the default would throw.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Invalid text is replaced piece by piece: in the "cut" row the three bytes ed a0 bd become three
// U+FFFD, not one.
TEST(StorageJsonEncoder, WritesWhatNlohmannWritesForTrickyValues) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const std::string all_controls = [] {
    std::string text;
    // Appending byte by byte keeps the leading zero, which would end a C string at once.
    for (int byte = 0; byte < 0x20; ++byte) text += static_cast<char>(byte);
    return text + "\x7f";
  }();
  const struct {
    json value;
    const char* expected;  // when the bytes are worth spelling out; nullptr otherwise
  } cases[] = {
      {"", R"("")"},
      {"quote \" backslash \\ solidus /", R"("quote \" backslash \\ solidus /")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {all_controls, nullptr},
      {"\xc3\xa9 \xe7\x94\x9f\xe6\xb4\xbb \xf0\x9f\x98\x80 \xe2\x80\xa8", nullptr},
      {"cut \xed\xa0\xbd emoji", "\"cut \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd emoji\""},
      {"\xed\xa0\xbd\xed\xb8\x80", nullptr},
      {"\xc0\xaf \xe0\x80\xaf \xf4\x90\x80\x80 \xf5 \xff \x80", nullptr},
      {"ends cut \xe2\x82", nullptr},
      {"\xe2\x82( \xf0\x9f\x98 \xc3", nullptr},
      {"bad \xff then \"escapes\"\n", nullptr},
      {json::object({{"b\xff", 1}, {"a\n", "\xc3"}}), nullptr},
      {0, "0"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {1e21, "1e+21"},
      {1e20, "1e+20"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {2.5, "2.5"},
      {std::nan(""), "null"},
      {-kInfinity, "null"},
      {true, "true"},
      {false, "false"},
      {nullptr, "null"},
      {json::object(), "{}"},
      {json::array(), "[]"},
      {json::array({json::array(), json::object(), json::array({json::object()})}), "[[],{},[{}]]"},
      {json::binary({1, 2, 255}), R"({"bytes":[1,2,255],"subtype":null})"},
      {json::binary({}, 7), R"({"bytes":[],"subtype":7})"},
      {json(json::value_t::discarded), "<discarded>"},
      {json::parse(R"({"version":2,"b":[1,-2,3.5],"a":{"Z":null,"z":"\u00e9"},"":true})"),
       R"({"":true,"a":{"Z":null,"z":"é"},"b":[1,-2,3.5],"version":2})"},
  };
  for (const auto& [value, expected] : cases) {
    const auto encoded = encode_compact_json(value);
    EXPECT_EQ(encoded, reference(value)) << "for " << reference(value);
    if (expected != nullptr) {
      // Guards against the encoder and the reference agreeing on bytes nobody expected.
      EXPECT_EQ(encoded, expected);
    }
  }
}

TEST(StorageJsonEncoder, DeepNestingMatchesNlohmann) {
  json value = "core";
  for (int depth = 0; depth < 2'000; ++depth) {
    // Alternates the two container kinds: depth 0 gives {"k":"core"}, depth 1 gives
    // [1,{"k":"core"}].
    value =
        depth % 2 ? json::array({1, std::move(value)}) : json::object({{"k", std::move(value)}});
  }
  EXPECT_EQ(encode_compact_json(value), reference(value));
}

TEST(StorageJsonEncoder, NestingTooDeepForTheCallStackIsWritten) {
  constexpr int kDepth = 300'000;
  json value = json::array();
  // Counts from 1 because the empty array is already one level, so exactly kDepth brackets open
  // and close.
  for (int depth = 1; depth < kDepth; ++depth) value = json::array({std::move(value)});
  // nlohmann's dump calls itself for each level and could overflow the stack here, so reference()
  // is not used.
  EXPECT_EQ(encode_compact_json(value), std::string(kDepth, '[') + std::string(kDepth, ']'));
}

double random_double(std::mt19937& random) {
  static const double special[] = {0.0,          -0.0,
                                   0.1,          1e21,
                                   1e20,         -1e21,
                                   1e-7,         1e-6,
                                   5e-324,       2.2250738585072014e-308,
                                   1e308,        -1.5,
                                   100.0,        123456789012345680.0,
                                   1.0 / 3,      std::numeric_limits<double>::max(),
                                   std::nan(""), std::numeric_limits<double>::infinity()};
  switch (pick(random, 3)) {
    case 0:
      return special[pick(random, std::size(special))];
    case 1: {
      // Random bits reach subnormals, infinities and NaNs, which a distribution over a range would
      // hardly produce.
      const std::uint64_t bits = std::uniform_int_distribution<std::uint64_t>()(random);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    default:
      // Scales by a power of ten from -30 to 29, so both plain and exponent notation turn up.
      return std::uniform_real_distribution<double>(-1e4, 1e4)(random) *
             std::pow(10.0, static_cast<double>(pick(random, 60)) - 30);
  }
}

std::int64_t random_integer(std::mt19937& random) {
  static const std::int64_t special[] = {0,
                                         1,
                                         -1,
                                         2,
                                         9,
                                         10,
                                         99,
                                         100,
                                         -100,
                                         std::numeric_limits<std::int64_t>::min(),
                                         std::numeric_limits<std::int64_t>::max()};
  if (pick(random, 2) == 0) return special[pick(random, std::size(special))];
  // Shifting by 0 to 62 spreads the number of digits; unshifted values would nearly all be about
  // 19 digits long. The sign survives the shift.
  return std::uniform_int_distribution<std::int64_t>()(random) >> pick(random, 63);
}

json random_value(std::mt19937& random, int depth) {
  // At depth 0 only cases 0 to 6 can be drawn, and they hold no children, so the recursion ends.
  // Above that, three draws in ten give a container.
  switch (pick(random, depth > 0 ? 10 : 7)) {
    case 0:
      return pick(random, 2) == 0 ? json(nullptr) : json(pick(random, 2) == 0);
    case 1:
      return random_integer(random);
    case 2:
      // The unsigned type is kept, so values above the signed maximum are covered as well.
      return std::uniform_int_distribution<std::uint64_t>()(random) >> pick(random, 64);
    case 3:
      return random_double(random);
    case 4:
    case 5:
      return random_text(random, pick(random, 3) == 0);
    case 6:
      return pick(random, 8) == 0 ? json::binary({1, 200}, 3) : json("short");
    case 7:
    case 8: {
      json object = json::object();
      for (auto members = pick(random, 6); members > 0; --members) {
        // A repeated key overwrites the earlier member, so the object may end up with fewer than
        // were drawn. The right side is evaluated before the key, which keeps the order of draws
        // fixed for a given seed.
        object[random_text(random, pick(random, 4) == 0)] = random_value(random, depth - 1);
      }
      return object;
    }
    default: {
      json array = json::array();
      for (auto elements = pick(random, 6); elements > 0; --elements) {
        array.push_back(random_value(random, depth - 1));
      }
      return array;
    }
  }
}

TEST(StorageJsonEncoder, RandomValuesMatchNlohmann) {
  // Printed on failure together with the round, since both are needed to reach the same document
  // again.
  const unsigned seed = testing::json_test_seed();
  std::mt19937 random(seed);
  for (int round = 0; round < 20'000; ++round) {
    const json value = random_value(random, static_cast<int>(pick(random, 7)));
    // Fatal, so the first mismatch ends the run instead of flooding the output with up to 20,000
    // reports.
    ASSERT_EQ(encode_compact_json(value), reference(value))
        << "seed " << seed << ", round " << round;
  }
}

}  // namespace
}  // namespace vellacor::storage
