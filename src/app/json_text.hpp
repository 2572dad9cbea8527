#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "storage/json_reader.hpp"

namespace vellacor {

// Parses JSON text from a page or a file. The text may hold what `JSON.stringify` writes
// for a string cut inside a surrogate pair (a lone `\udXXX` escape); such an escape reads
// as U+FFFD instead of making the whole value unreadable. It is read as strictly as a stored
// file (storage::read_json); of a member given twice the last counts, and `repeated`, when
// given, learns where each such member was. The error is the reader's own description.
Result<nlohmann::json> parse_json_text(std::string_view text,
                                       std::vector<storage::MemberPath>* repeated = nullptr);

}  // namespace vellacor
