#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellacor::oauth {

inline constexpr std::uint16_t kLoopbackPort = 53682;

// A browser redirect the listener accepted.
struct Callback {
  // The redirect as the page receives it: origin, path and query, written out by the rules
  // of the WHATWG URL standard.
  std::string url;
  // It carries a non-empty `code` and no `error`: the page can go on with the sign-in.
  bool signed_in = false;
};

// Judges the first line of a request (valid UTF-8) that came to the listener: only
// "GET <expected path>?<query>" is accepted, with no fragment, whose query has only the
// keys `code`, `error`, `error_description` and `error_code`, none twice, and a non-empty
// `code` or `error`. Anything else is refused, without a reason.
std::optional<Callback> callback_from_request(std::string_view request,
                                              std::string_view expected_path,
                                              std::uint16_t port = kLoopbackPort);

}  // namespace vellacor::oauth
