/*
 * Decodes UTF-8 one character at a time and builds the text rules on that step. Validation walks
 * the whole text with the strict decoder, while trimming decodes from the front and then steps
 * back from the end, and the blank test is a trim that leaves nothing. Counting doesn't decode at
 * all, so its answer is only meaningful for valid text.
 */
#include "attachments/text_rules.hpp"

#include <optional>

namespace vellacor::attachments {
namespace {

// Decodes the character at `text[at]` and advances `at`; nothing for ill-formed UTF-8.
std::optional<char32_t> next_character(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
    // 0x20AC.
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // The minimum refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  at += length;
  return value;
}

// The length of the UTF-8 character that ends just before `end`.
std::size_t last_character_length(std::string_view text, std::size_t end) {
  // Needs `end` above 0; the trimming loop ensures it by running only while `end > start`.
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return end - start;
}

}  // namespace

bool valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!next_character(text, at)) return false;
  }
  return true;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    // Decoding moves a copy, so `start` stays in front of the first character that must be kept.
    std::size_t next = start;
    auto character = next_character(text, next);
    if (!character || !is_white_space(*character)) break;
    start = next;
  }
  std::size_t end = text.size();
  while (end > start) {
    const std::size_t length = last_character_length(text, end);
    std::size_t at = end - length;
    auto character = next_character(text, at);
    if (!character || !is_white_space(*character)) break;
    end -= length;
  }
  return text.substr(start, end - start);
}

bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  // Counts the bytes that aren't continuation bytes, one per character: E2 82 AC adds 1.
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

}  // namespace vellacor::attachments
