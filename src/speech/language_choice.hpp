#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellacor::speech {

// Chooses the recognizer locale for the page's language tag among the identifiers the
// recognizer supports (written the system's way, en_US), ranked so that the user's region
// and each language's home locale come first. Answers the chosen identifier's position in
// `supported`, or none: a Chinese request never falls back to another Chinese locale.
std::optional<std::size_t> pick_apple_language(std::string_view requested,
                                               const std::vector<std::string>& supported,
                                               const std::optional<std::string>& user_region);

// The match over ranked, normalised candidates: an exact match (after the Chinese
// aliases), else the first candidate of the same language. Answers a position in `ranked`.
std::optional<std::size_t> pick_language(std::string_view request,
                                         const std::vector<std::string>& ranked);

// "_" becomes "-" and ASCII letters are lower-cased: zh_Hant_TW becomes zh-hant-tw.
std::string normalise_locale(std::string_view text);

}  // namespace vellacor::speech
