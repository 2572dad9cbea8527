#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace vellacor {

// Decodes the JSON argument object of one command call. A missing required member, or a
// member of the wrong JSON type, answers
// "invalid args `{key}` for command `{command}`: {reason}"; an optional member that is
// missing or null decodes as absent; members that no parameter names are ignored.
class Args {
 public:
  using Json = nlohmann::json;

  Args(std::string_view command, const Json& object) : command_(command), object_(object) {}

  Result<bool> boolean(std::string_view key) const;
  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::optional<std::uint64_t>> optional_u64(std::string_view key) const;
  // Any JSON value, null included. Values are answered in place, never copied: a value
  // may be large, and is read without recursion.
  Result<const Json*> value(std::string_view key) const;
  // A JSON value of the given type, checked by the caller's own test.
  Result<const Json*> object(std::string_view key) const;
  Result<const Json*> array(std::string_view key) const;

  std::string error(std::string_view key, std::string_view reason) const;

 private:
  const Json* find(std::string_view key) const;
  Result<const Json*> require(std::string_view key) const;

  std::string_view command_;
  const Json& object_;
};

}  // namespace vellacor
