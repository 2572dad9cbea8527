#include "speech/phrase_merge.hpp"

#include <gtest/gtest.h>

namespace vellacor::speech {
namespace {

using Phrases = std::vector<std::string>;

struct Merge {
  Phrases before;
  const char* text;
  Phrases after;
};

class PhraseMerging : public ::testing::TestWithParam<Merge> {};

TEST_P(PhraseMerging, StoresRepeatsOnce) {
  auto phrases = GetParam().before;
  merge_phrase(phrases, GetParam().text);
  EXPECT_EQ(phrases, GetParam().after) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PhraseMerging,
    ::testing::Values(
        Merge{{}, " Buy milk. ", {"Buy milk."}}, Merge{{"Buy milk."}, "buy milk", {"Buy milk."}},
        Merge{{"Buy milk."}, "Buy milk and eggs", {"Buy milk and eggs"}},
        Merge{{"Buy milk.", "Call mom"}, "Pay rent", {"Buy milk.", "Call mom", "Pay rent"}},
        Merge{{"Buy milk.", "Call mom"},
              "Buy milk, call mom tonight.",
              {"Buy milk, call mom tonight."}},
        // A shorter text than the last phrase is appended, not dropped.
        Merge{{"Buy milk and eggs"}, "Buy milk", {"Buy milk and eggs", "Buy milk"}},
        Merge{{"明天開會"}, "明天開會。", {"明天開會"}}, Merge{{"Buy milk."}, "...", {"Buy milk."}},
        Merge{{}, "\u3000 \t", {}},
        // Only the last phrase counts as a plain repeat.
        Merge{{"Buy milk", "Call mom"}, "buy milk", {"Buy milk", "Call mom", "buy milk"}},
        Merge{{"Room 12"}, "Room 13", {"Room 12", "Room 13"}},
        // Unicode white space is trimmed (ideographic and no-break spaces).
        Merge{{}, "\u3000Pay rent\u00a0", {"Pay rent"}}, Merge{{"ÉTÉ"}, "été", {"ÉTÉ"}},
        Merge{{"ÉTÉ"}, "ete", {"ÉTÉ", "ete"}}));

TEST(PhraseKey, KeepsLettersAndDigitsInFullLowerCase) {
  EXPECT_EQ(phrase_key("Buy milk, eggs."), "buymilkeggs");
  EXPECT_EQ(phrase_key("Room ½ Ⅻ 12"), "room½ⅻ12");     // No, Nl and Nd count
  EXPECT_EQ(phrase_key("İstanbul"), "i\u0307stanbul");  // the full mapping can grow
  EXPECT_EQ(phrase_key("€ + - !"), "");
}

}  // namespace
}  // namespace vellacor::speech
