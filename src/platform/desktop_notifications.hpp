#pragma once

#include <string>

#include "app/result.hpp"

namespace vellacor::platform {

// Shows one notification through the desktop's notification server (libnotify), with the
// server's defaults and nothing but the title and body. The body is escaped for servers
// that read it as markup, so it shows as written; the title is plain text for every server.
// Returns once the server has accepted the notification, or after at most a second when
// the server is slow to answer (it then arrives when the server gets to it).
Result<void> show_desktop_notification(const std::string& title, const std::string& body);

}  // namespace vellacor::platform
