#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"

namespace vellacor::attachments {

// Reading the records that the native core stores or receives (attachment headers,
// reminders, the reminder store). Failures answer a short reason in the JSON reader's words.

using Json = nlohmann::json;

// Parses one JSON value, which JSON white space may surround, strictly (storage::read_json):
// a member given twice in any object, or anything after the value, makes the text
// unreadable.
std::optional<Json> parse_record_text(std::string_view text);

struct Member {
  std::string_view name;
  bool required = true;
};

// The members of a record in declared order: from an object (members in any order, unknown
// ones ignored) or from an array that holds exactly the members' values in declared order.
// An absent optional member is a null pointer.
Result<std::vector<const Json*>> record_members(const Json& record, std::string_view record_name,
                                                std::initializer_list<Member> members);

// A JSON integer that is not negative.
bool is_natural(const Json& value);

Result<std::string> text_value(const Json& value);
Result<std::uint64_t> u64_value(const Json& value);

// How a reason names a value: "string \"x\"", "integer `-1`", "sequence" and so on.
std::string describe(const Json& value);

}  // namespace vellacor::attachments
