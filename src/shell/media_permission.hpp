#pragma once

#include <string_view>

namespace vellacor::shell {

// What a page asks of the capture devices.
struct MediaRequest {
  bool audio = false;
  bool video = false;
  bool display = false;
};

// The microphone is granted to the program's own pages in the main window only (voice
// memos); cameras, screen capture and every other window or origin are refused.
bool grant_media_request(std::string_view window_label, std::string_view page_uri,
                         const MediaRequest& request);

}  // namespace vellacor::shell
