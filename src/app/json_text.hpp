#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "app/result.hpp"

namespace vellacor {

// Parses JSON text from a page or a file. The text may hold what `JSON.stringify` writes
// for a string cut inside a surrogate pair (a lone `\udXXX` escape); such an escape reads
// as U+FFFD instead of making the whole value unreadable. The error is the parser's own
// description.
Result<nlohmann::json> parse_json_text(std::string_view text);

}  // namespace vellacor
