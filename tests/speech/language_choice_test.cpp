#include "speech/language_choice.hpp"

#include <gtest/gtest.h>

namespace vellacor::speech {
namespace {

const std::vector<std::string> kSupported{"en_GB", "en_US", "en_AU",  "fr_FR", "fr_CA",
                                          "zh_CN", "zh_TW", "yue_CN", "nb_NO"};

struct Choice {
  const char* request;
  std::optional<std::string> region;
  std::optional<std::string> chosen;
};

class LanguageChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(LanguageChoice, ChoosesTheRankedMatch) {
  const auto& c = GetParam();
  auto position = pick_apple_language(c.request, kSupported, c.region);
  std::optional<std::string> chosen;
  if (position) chosen = kSupported.at(*position);
  EXPECT_EQ(chosen, c.chosen) << c.request;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LanguageChoice,
    ::testing::Values(Choice{"en-GB", "TW", "en_GB"},  // exact match
                      Choice{"en-CA", "CA", "en_US"},  // the home locale of English
                      Choice{"en", "AU", "en_AU"},     // the user's region first
                      Choice{"fr", std::nullopt, "fr_FR"}, Choice{"fr-BE", "CA", "fr_CA"},
                      Choice{"zh-Hant", "TW", "zh_TW"},  // alias
                      Choice{"zh-Hans", "TW", "zh_CN"}, Choice{"zh-SG", std::nullopt, "zh_CN"},
                      Choice{"zh-HK", "HK", std::nullopt},  // Chinese never falls back
                      Choice{"zh-MO", "HK", std::nullopt},  // aliased to zh-hk, no match
                      Choice{"zh", "CN", std::nullopt},
                      Choice{"zh-Hans-CN", "CN", std::nullopt},  // only whole tags are aliased
                      Choice{"yue", "CN", "yue_CN"}, Choice{"nn-NO", "NO", "nb_NO"},
                      Choice{"no-NO", "NO", "nb_NO"}, Choice{"no", std::nullopt, "nb_NO"},
                      Choice{"nob", "NO", std::nullopt},  // three letters are not rewritten
                      Choice{"zh_TW", "US", "zh_TW"},     // written the system's way
                      Choice{"EN-gb", "US", "en_GB"},     // case never matters
                      Choice{"-gb", "GB", std::nullopt},  // no language subtag: exact only
                      Choice{"de-DE", "DE", std::nullopt}));

TEST(LanguageChoiceRanking, EqualIdentifiersKeepTheSystemsOrder) {
  const std::vector<std::string> supported{"en_US", "de_DE", "en-us", "EN_US"};
  EXPECT_EQ(pick_apple_language("en-US", supported, "US"), 0u);
  EXPECT_EQ(pick_apple_language("en", {"en-us", "en_US"}, std::nullopt), 0u);
}

TEST(LanguageChoiceRanking, FewerSubtagsAndThenTheTextDecide) {
  // Neither region is the user's or the language's home: the shorter identifier wins,
  // then the smaller text.
  EXPECT_EQ(pick_apple_language("es", {"es_MX_x", "es_US", "es_419"}, std::nullopt), 2u);
  // Without a user region, the home locale still comes first.
  EXPECT_EQ(pick_apple_language("de", {"de_AT", "de_DE", "de_CH"}, std::nullopt), 1u);
}

TEST(LanguageChoiceRanking, NothingSupportedChoosesNothing) {
  EXPECT_EQ(pick_apple_language("en-US", {}, "US"), std::nullopt);
}

TEST(LanguageChoiceMatch, WorksOnRankedNormalisedCandidates) {
  EXPECT_EQ(pick_language("en-ca", {"en-au", "en-us"}), 0u);
  EXPECT_EQ(pick_language("zh-hant", {"zh-cn", "zh-tw"}), 1u);
  EXPECT_EQ(pick_language("zh-hk", {"zh-cn", "yue-cn"}), std::nullopt);
}

}  // namespace
}  // namespace vellacor::speech
