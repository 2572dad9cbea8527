/*
 * Reads members out of a call's JSON argument object, or words an error that names the key and the
 * command. Readers of required members go through `require`, which builds on `find`; the two
 * optional readers call `find` themselves, so an absent member is no error to them. Type
 * mismatches are worded by `invalid_type`, with `describe` naming what was found. The pointers
 * answered lead into the caller's JSON, which must outlive them.
 */
#include "app/args.hpp"

namespace vellacor {
namespace {

std::string describe(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::string:
      // dump() adds the quotes and escapes, so no backticks are needed: the text 5 reads `string
      // "5"`, the number 5 reads "integer `5`".
      return "string " + value.dump();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

}  // namespace

std::string Args::error(std::string_view key, std::string_view reason) const {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
         "`: " + std::string(reason);
}

// A null pointer means that the key is missing or that the arguments are no object. A member
// holding JSON null is found, so callers that take null for absent test for it themselves.
const nlohmann::json* Args::find(std::string_view key) const {
  if (!object_.is_object()) return nullptr;
  auto found = object_.find(key);
  return found == object_.end() ? nullptr : &*found;
}

Result<const nlohmann::json*> Args::require(std::string_view key) const {
  const Json* member = find(key);
  if (!member) {
    return fail(error(
        key, "command " + std::string(command_) + " missing required key " + std::string(key)));
  }
  return member;
}

Result<bool> Args::boolean(std::string_view key) const {
  auto member = require(key);
  if (!member) return fail(member.error());
  // `member` is a Result around a pointer: the first star opens the Result, the second reaches the
  // JSON value.
  if (!(*member)->is_boolean()) return fail(error(key, invalid_type(**member, "a boolean")));
  return (*member)->get<bool>();
}

Result<std::string> Args::text(std::string_view key) const {
  auto member = require(key);
  if (!member) return fail(member.error());
  if (!(*member)->is_string()) return fail(error(key, invalid_type(**member, "a string")));
  return (*member)->get<std::string>();
}

Result<std::optional<std::string>> Args::optional_text(std::string_view key) const {
  const Json* member = find(key);
  if (!member || member->is_null()) return std::optional<std::string>{};
  if (!member->is_string()) return fail(error(key, invalid_type(*member, "a string")));
  return member->get<std::string>();
}

Result<std::optional<std::uint64_t>> Args::optional_u64(std::string_view key) const {
  const Json* member = find(key);
  if (!member || member->is_null()) return std::optional<std::uint64_t>{};
  if (member->is_number_unsigned()) return member->get<std::uint64_t>();
  // The parser stores non-negative integers as unsigned, so a parsed integer that gets here is
  // negative: -1 gives "invalid value: integer `-1`, expected u64". 3.0 is a float and falls
  // through to the type error below.
  if (member->is_number_integer()) {
    return fail(error(key, "invalid value: " + describe(*member) + ", expected u64"));
  }
  return fail(error(key, invalid_type(*member, "u64")));
}

Result<const nlohmann::json*> Args::value(std::string_view key) const {
  return require(key);
}

Result<const nlohmann::json*> Args::object(std::string_view key) const {
  auto member = require(key);
  if (!member) return fail(member.error());
  if (!(*member)->is_object()) return fail(error(key, invalid_type(**member, "a map")));
  return member;
}

Result<const nlohmann::json*> Args::array(std::string_view key) const {
  auto member = require(key);
  if (!member) return fail(member.error());
  if (!(*member)->is_array()) return fail(error(key, invalid_type(**member, "a sequence")));
  return member;
}

}  // namespace vellacor
