#pragma once

#include <string>
#include <string_view>

namespace vellacor::system {

// Cleans a label for a native menu or the tray: drops the control characters U+0000 to
// U+001F and U+007F to U+009F, keeps at most the first 80 characters (Unicode scalar
// values), and answers `fallback` when nothing but white space is left.
std::string tray_label(std::string_view text, std::string_view fallback);

}  // namespace vellacor::system
