#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"

namespace vellacor::storage {

// The deepest nesting of arrays and objects that the program reads, accepts or stores: a
// stored file, a page's command arguments (whose own object is one level) and every value
// handed to a command. Keeping every value this shallow lets the rest of the program walk
// values recursively without running out of stack.
inline constexpr std::size_t kMaxJsonDepth = 512;

// What to do with a member that an object gives twice.
enum class RepeatedMembers {
  LastWins,  // the value given last counts, as in a page's own JSON.parse
  Refuse,    // the text is refused
};

// Where a member lies in a value: the names and element indexes from the top down, the
// member's own name last.
using MemberPath = std::vector<std::string>;

struct JsonReadOptions {
  RepeatedMembers repeated = RepeatedMembers::LastWins;
  // With LastWins: learns where each repeated member was.
  std::vector<MemberPath>* repeated_at = nullptr;
};

// Reads JSON text strictly: one value (after an optional UTF-8 byte order mark) with only
// JSON white space around it; anything else after it, a NUL byte included, is refused, and
// so is nesting deeper than kMaxJsonDepth. Built without recursion. The error is the
// reader's own short description of the problem.
Result<nlohmann::json> read_json(std::string_view text, JsonReadOptions options = {});

// Whether `value` nests at most `max_depth` arrays and objects (a scalar nests none).
// Walked without recursion, so any value can be asked.
bool nested_within(const nlohmann::json& value, std::size_t max_depth = kMaxJsonDepth);

}  // namespace vellacor::storage
