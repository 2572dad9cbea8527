/*
 * Turns the locale settings of the environment into an ordered list of language tags. Names are
 * gathered first, in order of preference, and then converted one by one; names that give no tag
 * and repeated tags drop out at that last step.
 */
#include "platform/preferred_languages.hpp"

#include <algorithm>

namespace vellacor::platform {
namespace {

bool is_letters(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

bool is_alphanumeric(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

std::optional<std::string> language_tag(std::string_view locale) {
  // The encoding and variant go first, so that "C.UTF-8" is recognised as "C" below.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") return std::nullopt;
  auto split = locale.find_first_of("_-");
  std::string_view language = locale.substr(0, split);
  if (!is_letters(language) || language.size() < 2 || language.size() > 3) return std::nullopt;
  std::string tag(language);
  // Setting this bit lower-cases ASCII letters; it is right here because the check above let
  // nothing else through.
  std::ranges::transform(tag, tag.begin(), [](char c) { return c | 0x20; });
  if (split != std::string_view::npos) {
    std::string_view region = locale.substr(split + 1);
    // The rest must be a single subtag: "de_CH" gives "de-CH", while "de_CH-1996" leaves
    // "CH-1996", whose hyphen fails the test. An empty region, as in "en_", fails too.
    if (!is_alphanumeric(region) || region.size() > 8) return std::nullopt;
    tag += '-';
    tag += region;
  }
  return tag;
}

std::vector<std::string> preferred_languages(const Environment& environment) {
  std::vector<std::string> names;
  if (auto list = environment("LANGUAGE")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      auto end = rest.find(':');
      // "de::en" yields an empty name in the middle, which language_tag turns away later.
      names.emplace_back(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = environment(variable);
    if (value && !value->empty()) {
      names.push_back(*value);
      // The first non-empty variable decides even if it names no language: LC_ALL=C hides
      // LANG=de_DE.
      break;
    }
  }
  std::vector<std::string> tags;
  for (const auto& name : names) {
    auto tag = language_tag(name);
    if (tag && std::ranges::find(tags, *tag) == tags.end()) tags.push_back(*tag);
  }
  return tags;
}

}  // namespace vellacor::platform
