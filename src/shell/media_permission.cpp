/*
 * Decides a capture request from the window label, page address and requested devices.
 */
#include "shell/media_permission.hpp"

namespace vellacor::shell {

namespace {
constexpr std::string_view kOwnPagePrefix = "vellacor://localhost/";
}

bool grant_media_request(std::string_view window_label, std::string_view page_uri,
                         const MediaRequest& request) {
  if (window_label != "main" || !page_uri.starts_with(kOwnPagePrefix)) return false;
  return request.audio && !request.video && !request.display;
}

}  // namespace vellacor::shell
