/*
 * Holds scan_json_text to the answers of read_json: whether a text is one valid JSON value, and
 * whether that value is an object whose last version member is the integer 2. Fixed tables state
 * the expected answer and check both functions against it, while the random test takes the
 * reader's answer as the expected one. Random texts come from TextGenerator, half of them then
 * changed by mutated, and one seeded engine drives both. The last test compares whole operations
 * on a stored file, where write_workspace must fail just as read_workspace does.
 */
#include "storage/json_validator.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "data_home.hpp"
#include "json_random.hpp"
#include "storage/json_reader.hpp"
#include "storage/workspace_file.hpp"

namespace vellacor::storage {
namespace {

using nlohmann::json;
using testing::pick;
using testing::random_text;

// The answer of loading the text with the reader: whether it loads, and whether it is then
// an object whose `version` is the integer 2.
JsonTextShape loaded_shape(const std::string& text) {
  const auto read = read_json(text);
  // A text that the reader refuses gets the default shape, which shape_of must render as plain
  // invalid to match the tables.
  if (!read) return {};
  const json& value = *read;
  const auto version = value.is_object() ? value.find("version") : value.end();
  // The type is tested before the value because nlohmann finds 2.0 equal to 2. Without
  // is_number_integer, {"version":2.0} and {"version":2e0} would count as version 2.
  return {true, value.is_object() && version != value.end() && version->is_number_integer() &&
                    *version == 2};
}

// Comparing words instead of two flags makes a failed check readable. The flags are rendered
// independently, so a scanner that reports version 2 on an invalid text yields "invalid, version
// 2" and matches no table row.
std::string shape_of(JsonTextShape shape) {
  return std::string(shape.valid ? "valid" : "invalid") + (shape.version_two ? ", version 2" : "");
}

struct Case {
  std::string text;
  bool valid;
  bool version_two;
};

// Each row is checked twice, once against the scanner and once against the reader. When only the
// second check fails, the scanner agrees with the row and the reader does not, so the row itself
// needs a look.
void expect_cases(const std::vector<Case>& cases) {
  for (const auto& [text, valid, version_two] : cases) {
    const auto shape = scan_json_text(text);
    EXPECT_EQ(shape_of(shape), shape_of({valid, version_two})) << "for " << text;
    // The table itself agrees with the reader.
    EXPECT_EQ(shape_of(loaded_shape(text)), shape_of({valid, version_two})) << "for " << text;
  }
}

TEST(StorageJsonValidator, TellsTheIntegerVersionTwoFromLookalikes) {
  expect_cases({
      {R"({"version":2})", true, true},
      {" \t\r\n{ \"version\" :\n2 } \n", true, true},
      {R"({"tasks":[{"version":1}],"version":2,"x":{"version":3}})", true, true},
      {R"({"version":2.0})", true, false},
      {R"({"version":2e0})", true, false},
      {R"({"version":"2"})", true, false},
      {R"({"version":-2})", true, false},
      {R"({"version":20})", true, false},
      {R"({"version":[2]})", true, false},
      {R"({"version":{"version":2}})", true, false},
      {R"({"version":null})", true, false},
      {R"({"version":2,"version":1})", true, false},
      {R"({"version":1,"version":2})", true, true},
      {R"({"version":2,"version":{}})", true, false},
      {R"({"vers\u0069on":2})", true, true},
      {R"({"\u0076\u0065rsion":2})", true, true},
      {R"({"version\u0000":2})", true, false},
      {R"({"Version":2})", true, false},
      {R"({"versio":2})", true, false},
      {R"({"versions":2})", true, false},
      {R"({"version ":2})", true, false},
      {R"({"a":{"version":2}})", true, false},
      {R"([{"version":2}])", true, false},
      {R"(2)", true, false},
      {R"({})", true, false},
      {R"({"version":2,"tasks":[)", false, false},
  });
}

TEST(StorageJsonValidator, AcceptsOneValueAndItsSurroundingsAsTheReaderDoes) {
  const std::string nul(1, '\0');
  // A byte order mark is taken once and only at the very start, before any whitespace. In the
  // nesting rows the outer object uses one level, so kMaxJsonDepth - 1 arrays inside it reach the
  // limit exactly; one more array, or an empty object in the innermost one, goes past it.
  expect_cases({
      {"\xEF\xBB\xBF{\"version\":2}", true, true},
      {"\xEF\xBB\xBF 1", true, false},
      {"\xEF\xBB{\"version\":2}", false, false},
      {"\xEF{}", false, false},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{}", false, false},
      {" \xEF\xBB\xBF{}", false, false},
      // Nothing may follow the value, a NUL byte included.
      {"{\"version\":2}" + nul + "anything", false, false},
      {"{\"version\":2} " + nul, false, false},
      {"2" + nul + "}", false, false},
      // Nesting is limited as the reader limits it.
      {"{\"version\":2,\"d\":" + std::string(kMaxJsonDepth - 1, '[') +
           std::string(kMaxJsonDepth - 1, ']') + "}",
       true, true},
      {"{\"version\":2,\"d\":" + std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']') +
           "}",
       false, false},
      {"{\"version\":2,\"d\":" + std::string(kMaxJsonDepth - 1, '[') + "{}" +
           std::string(kMaxJsonDepth - 1, ']') + "}",
       false, false},
      {std::string(100'000, '[') + std::string(100'000, ']'), false, false},
      {nul, false, false},
      {"[1" + nul + "]", false, false},
      {"", false, false},
      {" \n", false, false},
      {"{\"version\":2} x", false, false},
      {R"({"version":2}{})", false, false},
      {"1 2", false, false},
      {"\x0b{}", false, false},
      {"{}\x0c", false, false},
      {"[1,]", false, false},
      {"[,1]", false, false},
      {"{,}", false, false},
      {R"({"a"})", false, false},
      {R"({"a":})", false, false},
      {R"({"a":1,})", false, false},
      {R"({"a" 1})", false, false},
      {R"({"a":1 "b":2})", false, false},
      {R"({1:2})", false, false},
      {"[1 2]", false, false},
      {"[", false, false},
      {"]", false, false},
      {"[}", false, false},
      {"{]", false, false},
      {"[[[]]", false, false},
      {"[[]]]", false, false},
      {"[true,false,null]", true, false},
      {"tru", false, false},
      {"truex", false, false},
      {"nul", false, false},
      {"True", false, false},
      {"NaN", false, false},
      {"'a'", false, false},
      {"/* note */ {}", false, false},
  });
}

TEST(StorageJsonValidator, ReadsNumbersAsNlohmannDoes) {
  // A 1 with 308 zeros is 1e308, which a double can hold; the rows that append one more zero make
  // it 1e309, which it cannot.
  const std::string digits309 = "1" + std::string(308, '0');
  // Range is judged on the whole number, not on the exponent alone: 0.00001e313 is 1e308 and is
  // read, while 0.0001e313 is 1e309 and is refused. Likewise 400 zeros and a 1 after the point
  // make 1e-401, so e708 gives 1e307 and e710 gives 1e309. The pair ending in 303e276 and 304e276
  // lies on either side of the point where rounding goes to infinity instead of the largest
  // double.
  expect_cases({
      {"0", true, false},
      {"-0", true, false},
      {"-0.0e-0", true, false},
      {"1E+5", true, false},
      {"1e-5", true, false},
      {"-", false, false},
      {"-a", false, false},
      {"01", false, false},
      {"-01", false, false},
      {"1.", false, false},
      {".1", false, false},
      {"1.e5", false, false},
      {"1e", false, false},
      {"1e+", false, false},
      {"+1", false, false},
      {"0x10", false, false},
      {"18446744073709551615", true, false},
      {"18446744073709551616", true, false},
      {"-9223372036854775809", true, false},
      // A number whose double is infinite is refused; one that underflows is not.
      {"1e308", true, false},
      {"1e309", false, false},
      {"-1e309", false, false},
      {"1.7976931348623157e308", true, false},
      {"1.7976931348623158e308", true, false},
      {"1.7976931348623159e308", false, false},
      {"179769313486231580793728971405303e276", true, false},
      {"179769313486231580793728971405304e276", false, false},
      {"0.00001e313", true, false},
      {"0.0001e313", false, false},
      {"1e-400", true, false},
      {"0e99999999999999999999", true, false},
      {"0.000e400", true, false},
      {"1e99999999999999999999", false, false},
      {"1e-99999999999999999999", true, false},
      {digits309, true, false},
      {digits309 + "0", false, false},
      {"-" + digits309 + "0", false, false},
      {"0." + std::string(400, '0') + "1e708", true, false},
      {"0." + std::string(400, '0') + "1e710", false, false},
  });
}

TEST(StorageJsonValidator, ReadsStringsAsNlohmannDoes) {
  // A high surrogate escape must be followed directly by a low one, and a low one may not stand
  // alone. The raw NUL row passes its length, 6, because a string built from the bare literal
  // would end at the NUL. The raw byte rows sit at the edges of UTF-8: overlong forms, encoded
  // surrogates, values above U+10FFFF and sequences cut short, also in member names.
  expect_cases({
      {R"("\u0000")", true, false},
      {R"("\"\\\/\b\f\n\r\t")", true, false},
      {R"("\a")", false, false},
      {R"("\U0041")", false, false},
      {R"("\u00e9\u00E9")", true, false},
      {R"("\u12")", false, false},
      {R"("\u12G4")", false, false},
      {R"("\ud83d\ude00")", true, false},
      {R"("\uD83D\uDE00")", true, false},
      {R"("\ud83d")", false, false},
      {R"("\ud83dx")", false, false},
      {R"("\ud83d\n")", false, false},
      {R"("\ud83d\u0041")", false, false},
      {R"("\ud83d\ud83d")", false, false},
      {R"("\ude00")", false, false},
      {R"("\ude00\ud83d")", false, false},
      {"\"\\", false, false},
      {"\"\\u", false, false},
      {"\"open", false, false},
      {"\"tab\there\"", false, false},
      {"\"line\nbreak\"", false, false},
      {std::string("\"nul\0\"", 6), false, false},
      {"\"\x1f\"", false, false},
      {"\"\x7f\"", true, false},
      {"\"\xc3\xa9 \xe7\x94\x9f \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf \xed\x9f\xbf\"", true, false},
      {"\"\xff\"", false, false},
      {"\"\x80\"", false, false},
      {"\"\xc0\xaf\"", false, false},
      {"\"\xc1\xbf\"", false, false},
      {"\"\xe0\x9f\xbf\"", false, false},
      {"\"\xed\xa0\x80\"", false, false},
      {"\"\xed\xbf\xbf\"", false, false},
      {"\"\xf0\x8f\xbf\xbf\"", false, false},
      {"\"\xf4\x90\x80\x80\"", false, false},
      {"\"\xf5\x80\x80\x80\"", false, false},
      {"\"\xe2\x82\"", false, false},
      {"\"\xe2\x82", false, false},
      {"{\"\xff\":1}", false, false},
      {"{\"version\":2,\"t\":\"\xff\"}", false, false},
  });
}

TEST(StorageJsonValidator, DeepNestingIsScannedWithoutTheCallStack) {
  // Far past the limit, so a scanner that recursed once per level would risk exhausting the stack
  // before it could answer.
  constexpr std::size_t kDepth = 1'000'000;
  const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_FALSE(scan_json_text(arrays).valid);
  std::string objects = "{\"version\":2,\"x\":";
  for (std::size_t i = 0; i < kDepth; ++i) objects += "{\"a\":";
  // One closing brace more than the loop opened, for the outer object that holds version.
  objects += "1" + std::string(kDepth + 1, '}');
  EXPECT_EQ(shape_of(scan_json_text(objects)), "invalid");
  // Up to the limit, the same shape is read.
  std::string within = "{\"version\":2,\"x\":";
  // Counting from 1 opens kMaxJsonDepth - 1 objects; with the outer one that is the limit exactly,
  // hence kMaxJsonDepth closing braces.
  for (std::size_t i = 1; i < kMaxJsonDepth; ++i) within += "{\"a\":";
  within += "1" + std::string(kMaxJsonDepth, '}');
  EXPECT_EQ(shape_of(scan_json_text(within)), "valid, version 2");
}

// JSON text built piece by piece, with the pieces a scanner can get wrong: whitespace,
// escapes, number forms, repeated and escaped `version` members.
class TextGenerator {
 public:
  explicit TextGenerator(std::mt19937& random) : random_(random) {}

  // Three documents in four are objects made with top set, which makes version members frequent;
  // the rest can be any value. The depth of 4 allows at most five nested containers, so the
  // reader's nesting limit plays no part here.
  std::string document() {
    std::string text;
    if (pick(random_, 10) == 0) text += "\xEF\xBB\xBF";
    space(text);
    if (pick(random_, 4) == 0) {
      value(text, 4);
    } else {
      object(text, 4, /*top=*/true);
    }
    space(text);
    return text;
  }

 private:
  void space(std::string& text) {
    // The repeated empty entries are weights: three picks in seven add nothing.
    static const char* const spaces[] = {"", "", "", " ", "\n", "\t\r ", "  \n  "};
    text += spaces[pick(random_, std::size(spaces))];
  }

  void value(std::string& text, int depth) {
    // Cases 5 to 7 open a container and can be drawn only while depth is above 0. At depth 0 the
    // draw stops at 4, which leaves scalars and ends the recursion.
    switch (pick(random_, depth > 0 ? 8 : 5)) {
      case 0:
        // null takes one draw in three and the other two are split evenly, so the three words are
        // equally likely.
        text += pick(random_, 3) == 0 ? "null" : pick(random_, 2) ? "true" : "false";
        return;
      case 1:
      case 2:
        number(text);
        return;
      case 3:
      case 4:
        string(text);
        return;
      case 5:
      case 6:
        object(text, depth - 1, false);
        return;
      default: {
        text += '[';
        for (auto elements = pick(random_, 5), i = std::size_t{0}; i < elements; ++i) {
          if (i > 0) text += ',';
          space(text);
          value(text, depth - 1);
          space(text);
        }
        text += ']';
      }
    }
  }

  // Values get the depth unchanged, because value already took one off before calling here;
  // document passes the full 4 for the outermost object.
  void object(std::string& text, int depth, bool top) {
    // Six of the sixteen entries are the integer 2. The others are values that a loose check could
    // mistake for it, among them 2.0, "2" and an object with its own version.
    static const char* const versions[] = {
        "2",     "2",  "2",  "2", "2",    "2",   "2.0", "2e0",
        "\"2\"", "-2", "20", "1", "null", "[2]", "{}",  "{\"version\":2}"};
    // The first six spell version, two of them through an escape; the last four differ from it by
    // case, a space, a missing letter or a trailing NUL.
    static const char* const names[] = {
        "\"version\"",       "\"version\"", "\"version\"",  "\"version\"", "\"vers\\u0069on\"",
        "\"\\u0076ersion\"", "\"Version\"", "\"version \"", "\"versio\"",  "\"version\\u0000\""};
    text += '{';
    // Adding top as 0 or 1 gives the outermost object one to five members and a nested one zero to
    // four, so the outermost is never empty.
    for (auto members = pick(random_, 5) + top, i = std::size_t{0}; i < members; ++i) {
      if (i > 0) text += ',';
      space(text);
      // Each member draws anew, so one object can hold several version members and the rule that
      // the last one wins is exercised.
      const bool version = pick(random_, top ? 2 : 5) == 0;
      if (version) {
        text += names[pick(random_, std::size(names))];
      } else {
        string(text);
      }
      space(text);
      text += ':';
      space(text);
      // One version member in four takes a random value instead, which can be a whole container to
      // scan past.
      if (version && pick(random_, 4) != 0) {
        text += versions[pick(random_, std::size(versions))];
      } else {
        value(text, depth);
      }
      space(text);
    }
    text += '}';
  }

  // Whatever is drawn follows the JSON number grammar, so a refusal can only come from a value too
  // large for a double. Ill-formed numbers are left to mutated.
  void number(std::string& text) {
    static const char* const special[] = {"0",
                                          "-0",
                                          "2",
                                          "18446744073709551615",
                                          "18446744073709551616",
                                          "-9223372036854775808",
                                          "-9223372036854775809",
                                          "1.7976931348623157e308",
                                          "1.7976931348623159e308",
                                          "4.9e-324",
                                          "2e-324",
                                          "1e-400",
                                          "0.1"};
    if (pick(random_, 3) == 0) {
      text += special[pick(random_, std::size(special))];
      return;
    }
    if (pick(random_, 2) == 0) text += '-';
    if (pick(random_, 4) == 0) {
      text += '0';
    } else {
      // The first digit is 1 to 9 because JSON allows no leading zero; a lone 0 is the other
      // branch.
      text += static_cast<char>('1' + pick(random_, 9));
      // One time in eight the integer part has 301 to 320 digits, on both sides of the 309 digits
      // at which doubles run out.
      digits(text, pick(random_, 8) == 0 ? 300 + pick(random_, 20) : pick(random_, 20));
    }
    if (pick(random_, 2) == 0) {
      text += '.';
      // Up to 399 zeros after the point can offset a large exponent, so that neither part alone
      // tells whether the number fits.
      if (pick(random_, 3) == 0) text += std::string(pick(random_, 400), '0');
      // At least one digit, since a point with nothing after it is not a JSON number.
      digits(text, 1 + pick(random_, 5));
    }
    if (pick(random_, 2) == 0) {
      text += pick(random_, 2) ? 'e' : 'E';
      static const char* const signs[] = {"", "+", "-"};
      text += signs[pick(random_, 3)];
      static const char* const exponents[] = {"0",   "5",   "300", "305",
                                              "307", "308", "309", "310",
                                              "324", "400", "700", "99999999999999999999"};
      text += exponents[pick(random_, std::size(exponents))];
    }
  }

  void digits(std::string& text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + pick(random_, 10));
  }

  // Mostly valid strings: escapes of every kind and raw UTF-8; one in thirty has an
  // ill-formed escape, a raw control character or bytes that are not UTF-8.
  void string(std::string& text) {
    static const char* const escapes[] = {"\\\"",          "\\\\",    "\\/",     "\\b",
                                          "\\f",           "\\n",     "\\r",     "\\t",
                                          "\\u0000",       "\\u00e9", "\\uFFFF", "\\ud83d\\ude00",
                                          "\\uDBFF\\uDFFF"};
    static const char* const broken[] = {"\\ud83d", "\\ude00", "\\ud83d\\u0041", "\\u12", "\\x",
                                         "\t",      "\x01"};
    text += '"';
    for (auto pieces = pick(random_, 5); pieces > 0; --pieces) {
      if (pick(random_, 3) == 0) {
        text += escapes[pick(random_, std::size(escapes))];
      } else {
        // dump escapes the text and puts quotes around it; substr drops the opening quote and
        // pop_back the closing one, so a piece a leaves just a. The text must be valid UTF-8 here,
        // because dump throws on anything else.
        text += json(random_text(random_, false)).dump().substr(1);
        text.pop_back();
      }
    }
    // This random_text goes in raw, so a quote in it can end the string early and a backslash can
    // start an escape with whatever follows.
    if (pick(random_, 30) == 0) {
      text +=
          pick(random_, 2) ? broken[pick(random_, std::size(broken))] : random_text(random_, true);
    }
    text += '"';
  }

  // Held by reference: the engine must outlive the generator, and every draw advances the caller's
  // sequence, so one seed fixes documents and mutations together.
  std::mt19937& random_;
};

// A copy of `text` with one random change: a byte replaced, removed or added, the text cut
// short or followed by more.
std::string mutated(std::string text, std::mt19937& random) {
  static const char interesting[] = {'"', '\\', ',', ':', '{', '}', '[',    ']',    '\0',  ' ',
                                     '2', 'e',  '.', '-', '0', 'u', '\xff', '\xed', '\x80'};
  // Half the bytes come from the list above, which are likely to alter the structure; the other
  // half can be any of the 256 values.
  const auto any_byte = [&] {
    return pick(random, 2) ? interesting[pick(random, std::size(interesting))]
                           : static_cast<char>(pick(random, 256));
  };
  // The position may equal the size, which suits inserting and cutting. Replacing and erasing need
  // an existing byte, so they leave the text as it is in that case. The + 1 also keeps the count
  // above 0 for an empty text, as pick requires.
  const auto at = pick(random, text.size() + 1);
  switch (pick(random, 5)) {
    case 0:
      if (at < text.size()) text[at] = any_byte();
      break;
    case 1:
      if (at < text.size()) text.erase(at, 1);
      break;
    case 2:
      text.insert(at, 1, any_byte());
      break;
    case 3:
      text.resize(at);
      break;
    default:
      text += any_byte();
  }
  return text;
}

TEST(StorageJsonValidator, RandomAndMutatedTextsMatchTheReader) {
  const unsigned seed = testing::json_test_seed();
  std::mt19937 random(seed);
  TextGenerator generator(random);
  int valid = 0, version_two = 0;
  for (int round = 0; round < 20'000; ++round) {
    std::string text = generator.document();
    // The other half stays as generated, so that enough valid texts remain for the counts at the
    // end.
    if (pick(random, 2) == 0) text = mutated(std::move(text), random);
    const auto expected = loaded_shape(text);
    // Stops at the first mismatch; the seed alone is enough to replay every round up to it.
    ASSERT_EQ(shape_of(scan_json_text(text)), shape_of(expected))
        << "seed " << seed << ", round " << round << ", text " << text;
    valid += expected.valid;
    version_two += expected.version_two;
  }
  // The generator must reach both answers often enough for the comparison to mean much.
  std::cout << valid << " valid, " << version_two << " with version 2" << std::endl;
  // At least a fifth of the 20'000 rounds must be valid and a twentieth version 2. A change to the
  // generator or to mutated that makes most texts invalid fails here instead of quietly weakening
  // the comparison.
  EXPECT_GT(valid, 4000);
  EXPECT_GT(version_two, 1000);
}

// A save checks the stored file with the scanner and must refuse exactly the files that
// loading refuses, with the same sentence, and leave them as they are.
class StorageJsonStoredWorkspace : public vellacor::testing::DataHomeTest {};

TEST_F(StorageJsonStoredWorkspace, SaveRefusesWhatLoadingRefuses) {
  const std::string nul(1, '\0');
  const std::string stored[] = {
      R"({"version":2})",
      "\xEF\xBB\xBF {\"version\":2}\n",
      R"({"vers\u0069on":2})",
      R"({"version":1,"version":2})",
      "{\"version\":2}" + nul + "left over",
      R"({"version":2} trailing)",
      R"({"version":2}{"version":2})",
      R"({"version":2,"version":2.0})",
      R"({"version":2e0})",
      R"([{"version":2}])",
      R"({"version":2,"n":1e400})",
      "{\"version\":2,\"t\":\"\xed\xa0\x80\"}",
      "{\"version\":2,\"d\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
      "",
  };
  StorageAccess access;
  const auto path = data_folder() / kWorkspaceFile;
  for (const auto& text : stored) {
    vellacor::testing::put_file(path, text);
    // Loading comes first, while the file still holds the row's text; a save that succeeds may
    // replace it.
    const auto loaded = read_workspace(access);
    // The value to save is the same in each round, so a different outcome comes from the stored
    // text.
    const auto saved = write_workspace(access, {{"version", 2}, {"saved", true}});
    // The rows carry no expected outcome: whatever loading reports, saving must report too.
    EXPECT_EQ(vellacor::testing::error_of(saved), vellacor::testing::error_of(loaded))
        << "stored " << text;
    // Only a refused save has to leave the bytes alone, including any that follow a complete
    // value.
    if (!saved) {
      EXPECT_EQ(vellacor::testing::file_bytes(path), text) << "stored " << text;
    }
  }
}

}  // namespace
}  // namespace vellacor::storage
