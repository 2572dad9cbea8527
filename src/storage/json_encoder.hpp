#pragma once

#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace vellacor::storage {

// The compact JSON text of `value`, byte for byte what
// `value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)` writes: members in
// the object's own order, no whitespace, text that is not valid UTF-8 with U+FFFD in place
// of its bad bytes. Plain text, integers and structure are written here in bulk; floats,
// binary values and text that is not valid UTF-8 go through nlohmann's own serializer.
// Nesting is walked with a stack of its own, so depth is bounded by memory only, or by
// `max_depth` arrays and objects, past which it throws std::length_error.
std::string encode_compact_json(const nlohmann::json& value,
                                std::size_t max_depth = std::numeric_limits<std::size_t>::max());

}  // namespace vellacor::storage
