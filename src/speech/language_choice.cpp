/*
 * Finds the supported locale that best fits a language tag. pick_apple_language normalises both
 * sides, sorts positions by locale_rank and lets pick_language search the ranked list. The
 * position found is then mapped back to the caller's order, so the caller can use its own spelling
 * of the identifier. pick_language compares text exactly and relies on lower-case, dashed input.
 */
#include "speech/language_choice.hpp"

#include <algorithm>
#include <numeric>
#include <ranges>
#include <tuple>

namespace vellacor::speech {
namespace {

std::string_view language_subtag(std::string_view text) {
  return text.substr(0, text.find('-'));
}

// Takes the second subtag: en-gb gives gb, and en gives an empty view.
std::string_view region_subtag(std::string_view text) {
  auto first = text.find('-');
  if (first == std::string_view::npos) return {};
  auto rest = text.substr(first + 1);
  return rest.substr(0, rest.find('-'));
}

// The sort key of a normalised identifier: the user's region first, then the language's
// home region (us for English, else the language itself), then fewer subtags.
auto locale_rank(const std::string& id, const std::optional<std::string>& region) {
  const auto own = region_subtag(id);
  const bool other_region = !region || own != *region;
  const auto language = language_subtag(id);
  const std::string_view home = language == "en" ? std::string_view("us") : language;
  const auto dashes = std::ranges::count(id, '-');
  // False sorts before true. For region gb, en-gb gives (false, true, 1), en-us (true, false, 1)
  // and en-au (true, true, 1), so they rank in that order. The last member is a view into `id`,
  // which must outlive the key.
  return std::make_tuple(other_region, own != home, dashes, std::string_view(id));
}

}  // namespace

std::string normalise_locale(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '_')
      c = '-';
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::size_t> pick_language(std::string_view request,
                                         const std::vector<std::string>& ranked) {
  std::string_view wanted = request;
  if (wanted == "zh-hans" || wanted == "zh-sg")
    wanted = "zh-cn";
  else if (wanted == "zh-hant")
    wanted = "zh-tw";
  else if (wanted == "zh-mo")
    wanted = "zh-hk";

  if (auto exact = std::ranges::find(ranked, wanted); exact != ranked.end()) {
    return static_cast<std::size_t>(exact - ranked.begin());
  }
  const auto language = language_subtag(wanted);
  // An empty language would match a candidate with an empty language, so it stops here along with
  // Chinese.
  if (language.empty() || language == "zh") return std::nullopt;
  // The list is ranked, so the first hit is the best one: de-at without an exact match takes
  // whichever German locale ranks highest.
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    if (language_subtag(ranked[i]) == language) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> pick_apple_language(std::string_view requested,
                                               const std::vector<std::string>& supported,
                                               const std::optional<std::string>& user_region) {
  std::vector<std::string> normalised;
  normalised.reserve(supported.size());
  for (const auto& id : supported) normalised.push_back(normalise_locale(id));
  std::optional<std::string> region;
  if (user_region) region = normalise_locale(*user_region);

  // Sorting positions instead of strings keeps the link to `supported`: order[k] is where the
  // candidate of rank k stands there.
  std::vector<std::size_t> order(supported.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, {},
                           [&](std::size_t i) { return locale_rank(normalised[i], region); });
  std::vector<std::string> ranked;
  ranked.reserve(order.size());
  for (auto i : order) ranked.push_back(normalised[i]);

  auto request = normalise_locale(requested);
  const auto language = language_subtag(request);
  // Both codes have two letters, so replacing two characters keeps the rest: nn-no becomes nb-no.
  // The replacement changes the text that `language` views, so `language` is not used after it.
  if (language == "no" || language == "nn") request.replace(0, 2, "nb");

  auto chosen = pick_language(request, ranked);
  if (!chosen) return std::nullopt;
  return order[*chosen];
}

}  // namespace vellacor::speech
