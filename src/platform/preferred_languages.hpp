#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user's preferred languages as the environment names them, for the web view: the
// list in LANGUAGE first, then the first of LC_ALL, LC_MESSAGES and LANG that is set. They
// are handed on whether or not the C library has the locales, so that the page's own
// negotiation sees them.
namespace vellacor::platform {

using Environment = std::function<std::optional<std::string>(const char* name)>;

// Language tags ("zh-TW", "en"), most preferred first, without repeats; "C" and "POSIX"
// name no language and are left out.
std::vector<std::string> preferred_languages(const Environment& environment);

// One locale name ("zh_TW.UTF-8@variant") as a language tag ("zh-TW"); nothing for "C",
// "POSIX" and names that hold no language.
std::optional<std::string> language_tag(std::string_view locale);

}  // namespace vellacor::platform
