/*
 * Reads small JSON records strictly and words the reason when a value does not fit. A caller
 * parses the text, picks the members by name or position with record_members, then converts each
 * with text_value or u64_value.
 */
#include "attachments/record_json.hpp"

#include "storage/json_reader.hpp"

namespace vellacor::attachments {

std::optional<Json> parse_record_text(std::string_view text) {
  // A repeated member is refused, since otherwise the record's meaning would depend on which of
  // the two was kept.
  auto value = storage::read_json(text, {.repeated = storage::RepeatedMembers::Refuse});
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string:
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// The pointers lead into `record`, which must outlive them. They follow the order of `members`; in
// an object, members not listed there are ignored.
Result<std::vector<const Json*>> record_members(const Json& record, std::string_view record_name,
                                                std::initializer_list<Member> members) {
  std::vector<const Json*> found;
  if (record.is_array()) {
    if (record.size() != members.size()) {
      return fail("invalid length " + std::to_string(record.size()) + ", expected struct " +
                  std::string(record_name) + " with " + std::to_string(members.size()) +
                  " elements");
    }
    // The array form goes by position alone, so it must hold optional members too and never yields
    // a null pointer.
    for (const auto& element : record) found.push_back(&element);
    return found;
  }
  if (!record.is_object()) {
    return fail("invalid type: " + describe(record) + ", expected struct " +
                std::string(record_name));
  }
  for (const auto& member : members) {
    auto at = record.find(member.name);
    if (at == record.end()) {
      if (member.required) return fail("missing field `" + std::string(member.name) + "`");
      // A null pointer keeps the later members at their expected indexes.
      found.push_back(nullptr);
    } else {
      found.push_back(&*at);
    }
  }
  return found;
}

Result<std::string> text_value(const Json& value) {
  if (!value.is_string()) return fail("invalid type: " + describe(value) + ", expected a string");
  return value.get<std::string>();
}

// The library holds a non-negative integer as unsigned or signed, depending on how the value was
// made, so both forms are tested.
bool is_natural(const Json& value) {
  return value.is_number_unsigned() ||
         (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

Result<std::uint64_t> u64_value(const Json& value) {
  if (is_natural(value)) return value.get<std::uint64_t>();
  // A negative integer such as -1 has the right type but a wrong value; 1.5 falls through to the
  // type error.
  if (value.is_number_integer())
    return fail("invalid value: " + describe(value) + ", expected u64");
  return fail("invalid type: " + describe(value) + ", expected u64");
}

}  // namespace vellacor::attachments
