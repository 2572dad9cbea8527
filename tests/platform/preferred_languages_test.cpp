/*
 * Checks how preferred_languages turns locale variables into an ordered list of language tags.
 * Each case supplies its variables as a map through a lookup callback, so the process environment
 * is left alone.
 */
#include "platform/preferred_languages.hpp"

#include <gtest/gtest.h>

#include <map>

namespace vellacor::platform {
namespace {

using Variables = std::map<std::string, std::string>;

std::vector<std::string> languages_of(const Variables& variables) {
  return preferred_languages([&](const char* name) -> std::optional<std::string> {
    auto found = variables.find(name);
    // An absent variable gives nullopt, while one set to "" is passed on as an empty string; the
    // empty LC_ALL case depends on that difference.
    if (found == variables.end()) return std::nullopt;
    return found->second;
  });
}

TEST(PlatformPreferredLanguages, TheEnvironmentNamesTheLanguagesInOrder) {
  struct Case {
    const char* name;
    Variables variables;
    std::vector<std::string> expected;
  };
  // In the repeats case, both LANGUAGE entries and LANG reduce to zh-CN once encoding and modifier
  // are cut, so one tag remains. With LC_ALL set to C, the German LANG is not consulted.
  const Case cases[] = {
      {"nothing set", {}, {}},
      {"LANG alone, a locale the C library may lack", {{"LANG", "zh_TW.UTF-8"}}, {"zh-TW"}},
      {"LANGUAGE first, even when the locale is C",
       {{"LANGUAGE", "zh_TW:en_GB:en"}, {"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}},
       {"zh-TW", "en-GB", "en"}},
      {"LC_ALL over LC_MESSAGES over LANG",
       {{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "de_DE"}},
       {"fr-FR"}},
      {"an empty LC_ALL is not set", {{"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP"}}, {"ja-JP"}},
      {"repeats, modifiers and empty entries",
       {{"LANGUAGE", "zh_CN::zh_CN.GB2312"}, {"LANG", "zh_CN.UTF-8@pinyin"}},
       {"zh-CN"}},
      {"C and POSIX name no language", {{"LANGUAGE", "C:POSIX"}, {"LANG", "C"}}, {}},
      {"names that are no locale", {{"LANGUAGE", "1x:zh_T W:english:e"}}, {}},
      {"a three-letter language and a numeric region",
       {{"LANGUAGE", "fil_PH:es_419"}},
       {"fil-PH", "es-419"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(languages_of(c.variables), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vellacor::platform
