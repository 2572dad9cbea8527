#pragma once

#include <expected>
#include <string>

namespace vellacor {

// Every fallible operation of the native core answers a value or an English sentence that
// is handed to the page unchanged as the rejection of its call.
template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string sentence) {
  return std::unexpected(std::move(sentence));
}

}  // namespace vellacor
