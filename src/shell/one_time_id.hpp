#pragma once

#include <optional>
#include <string>

namespace vellacor::shell {

// 128 random bits as 32 hex digits, for handing something over once; nothing when the
// system has no randomness to give.
std::optional<std::string> one_time_id();

}  // namespace vellacor::shell
