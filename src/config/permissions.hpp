#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"

// What each window's page may call through the command channel: the program's commands,
// the shell's event and window operations and the fetch bridge's operations. Nothing is
// granted to a page that is not one of the program's own, and nothing can change at run
// time.
namespace vellacor::config {

struct PermissionSet {
  std::string_view id;
  std::string_view window;  // the label of the window it applies to
  std::span<const std::string_view> grants;
};

// The enabled sets: `companion` for the main window and `widget` for the widget window.
std::span<const PermissionSet> permission_sets();

// Answers success when a set of the calling window grants `operation` to it, and otherwise
// "Command {operation} not allowed by ACL". `own_page` says whether the calling page is
// one of the program's own.
Result<void> permit(std::string_view window, bool own_page, std::string_view operation);

// The URL patterns that the fetch bridge's operations may reach: the configured backend
// origins (any path) and the maker's notice and version files.
std::vector<std::string> fetch_scope(std::span<const std::string> backend_origins);

// The AI provider's API that the user's own key is for; the fetch bridge admits it only
// while such a key is stored.
std::vector<std::string> own_key_provider_scope();

}  // namespace vellacor::config
