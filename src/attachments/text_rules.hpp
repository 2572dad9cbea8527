#pragma once

#include <cstddef>
#include <string_view>

namespace vellacor::attachments {

// Text rules shared by the stored files of the native core. Texts are UTF-8; a character
// is one Unicode scalar value.

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool valid_utf8(std::string_view text);

// Unicode White_Space (U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t character);

// `text` without Unicode white space at both ends. `text` must be valid UTF-8.
std::string_view trim_white_space(std::string_view text);

// True when `text` has no character but white space (the empty text included).
bool is_blank(std::string_view text);

// The number of characters of valid UTF-8 `text`.
std::size_t character_count(std::string_view text);

}  // namespace vellacor::attachments
