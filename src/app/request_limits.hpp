#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellacor {

// The largest request body that a call of a command may carry on the command channel, and
// the refusal of a larger one. The bound is the largest argument the command accepts: the
// attachment content for `save_attachment`, the workspace for every other command.
struct BodyLimit {
  std::size_t bytes = 0;
  std::string refusal;
};

// `raw_bytes`: the body is the call's raw content, its arguments travel in the address.
BodyLimit body_limit(std::string_view command, bool raw_bytes);

// The largest raw body of any command: what the channel keeps for a call not yet made.
std::size_t largest_raw_body();

}  // namespace vellacor
