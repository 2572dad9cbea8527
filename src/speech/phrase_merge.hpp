#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellacor::speech {

// The comparison key of a recognised text: its letters and digits (Unicode Alphabetic, or
// number categories Nd, Nl, No), each in its full lower-case mapping, joined. Spaces,
// punctuation and symbols vanish: "Buy milk, eggs." gives "buymilkeggs". UTF-8 in and out.
std::string phrase_key(std::string_view text);

// Adds a recognised text to a session's phrases so that repeats are stored once: a text
// without letters or digits is dropped, a repeat of the last phrase is dropped, and a text
// that repeats everything said so far and continues it replaces the whole list. The text
// is stored trimmed of Unicode white space.
void merge_phrase(std::vector<std::string>& phrases, std::string_view text);

}  // namespace vellacor::speech
