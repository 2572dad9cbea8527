#pragma once

#include <string_view>

// The program's identity. The identifier also names the data folder and is the keychain
// service of the stored session; the front end keeps its own copy of the version for its
// update check, and the two must agree.
namespace vellacor::config {

inline constexpr std::string_view kProductName = "Vellacor";
inline constexpr std::string_view kVersion = "1.1.0";
inline constexpr std::string_view kIdentifier = "com.vellacor.desktop";
inline constexpr std::string_view kDescription = "Vellacor desktop workspace";
inline constexpr std::string_view kPackageName = "vellacor-desktop";

}  // namespace vellacor::config
