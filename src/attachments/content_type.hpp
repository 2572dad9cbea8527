#pragma once

#include <string>
#include <string_view>

namespace vellacor::attachments {

// A caller's content type in canonical form: the text before the first ";", without
// Unicode white space at both ends, with ASCII letters in lower case.
std::string canonical_mime(std::string_view type);

// True when `type` is exactly one of the 14 accepted canonical types (images, audio and
// PDF). It does not canonicalise: callers do that first.
bool valid_mime(std::string_view type);

}  // namespace vellacor::attachments
