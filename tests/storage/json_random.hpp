#pragma once

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace vellacor::storage::testing {

// The seed of a randomized test: JSON_TEST_SEED when set, otherwise a fresh one, printed
// so that a failure can be repeated.
inline unsigned json_test_seed() {
  const char* given = std::getenv("JSON_TEST_SEED");
  const unsigned seed =
      given != nullptr ? static_cast<unsigned>(std::stoul(given)) : std::random_device{}();
  std::cout << "json test seed: " << seed << " (set JSON_TEST_SEED to repeat)" << std::endl;
  return seed;
}

inline std::size_t pick(std::mt19937& random, std::size_t count) {
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

// Raw text made of pieces that escaping and UTF-8 checks must tell apart; with `ill_formed`,
// also bytes that are not valid UTF-8.
inline std::string random_text(std::mt19937& random, bool ill_formed) {
  static const std::vector<std::string> valid = {
      "a",
      "plain words ",
      "\"",
      "\\",
      "/",
      "\b",
      "\f",
      "\n",
      "\r",
      "\t",
      std::string(1, '\0'),
      "\x01",
      "\x0b",
      "\x1f",
      "\x7f",
      "\xc3\xa9",
      "\xe7\x94\x9f\xe6\xb4\xbb",
      "\xf0\x9f\x98\x80",  // U+1F600
      "\xef\xbf\xbd",      // U+FFFD
      "\xed\x9f\xbf",      // U+D7FF, just below the surrogates
      "\xee\x80\x80",      // U+E000, just above them
      "\xf4\x8f\xbf\xbf",  // U+10FFFF
      "\xe2\x80\xa8",
      "\xc2\x80"};
  static const std::vector<std::string> invalid = {"\xed\xa0\xbd",  // a high surrogate
                                                   "\xed\xb8\x80",  // a low surrogate
                                                   "\xed\xa0\xbd\xed\xb8\x80",
                                                   "\xc0\xaf",
                                                   "\xc1\xbf",
                                                   "\xe0\x80\xaf",
                                                   "\xf0\x80\x80\xaf",  // overlong
                                                   "\xf4\x90\x80\x80",  // above U+10FFFF
                                                   "\xf5",
                                                   "\xff",
                                                   "\x80",
                                                   "\xbf",
                                                   "\xc3",
                                                   "\xe2\x82",
                                                   "\xf0\x9f\x98"};
  std::string text;
  const auto pieces = pick(random, 9);
  for (std::size_t i = 0; i < pieces; ++i) {
    if (ill_formed && pick(random, 4) == 0) {
      text += pick(random, 3) == 0 ? std::string(1, static_cast<char>(0x80 + pick(random, 128)))
                                   : invalid[pick(random, invalid.size())];
    } else {
      text += valid[pick(random, valid.size())];
    }
  }
  return text;
}

}  // namespace vellacor::storage::testing
