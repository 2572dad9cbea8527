#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vellacor::attachments {

// The identifier rule for owner, task, attachment and reminder ids: 1 to 240 bytes of UTF-8,
// not "." or "..", and no character below U+0020, in U+007F to U+009F, "/" or "\".
bool valid_identifier(std::string_view text);

// The file-name hash of a list of texts: SHA-256 over each text's byte length (64-bit,
// little-endian) followed by its bytes, as 64 lowercase hexadecimal digits. The length
// prefixes keep ("ab", "c") and ("a", "bc") apart.
std::string opaque_key(std::initializer_list<std::string_view> parts);

}  // namespace vellacor::attachments
