/*
 * Walks a label one character at a time, decoding, filtering and re-encoding it, so a label built
 * from `text` is valid UTF-8 even when the input is not. `next_scalar` moves the position `at`
 * past what it read, which is what advances the loop in `tray_label`; the fallback is returned
 * untouched.
 */
#include "system/tray_label.hpp"

#include <cstdint>

namespace vellacor::system {
namespace {

constexpr std::size_t kMaxCharacters = 80;

// Reads one UTF-8 sequence at `at`; a malformed one reads as U+FFFD over one byte.
char32_t next_scalar(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(at);
  int length = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
  // Stepping one byte on failure guarantees progress and lets decoding resume at the next byte.
  // The caller must pass `at` below `text.size()`.
  if (length == 0 || at + length > text.size()) {
    ++at;
    return U'\uFFFD';
  }
  // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. C2
  // A0 gives 2, then 2 << 6 | 0x20 = 0xA0.
  char32_t scalar = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return U'\uFFFD';
    }
    scalar = (scalar << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by length, to reject overlong forms: C0 80 decodes to 0, below 0x80, and so ends up as
  // two U+FFFD.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (scalar < kSmallest[length] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
    ++at;
    return U'\uFFFD';
  }
  at += length;
  return scalar;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_control(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string tray_label(std::string_view text, std::string_view fallback) {
  std::string label;
  std::size_t kept = 0;
  bool blank = true;
  for (std::size_t at = 0; at < text.size() && kept < kMaxCharacters;) {
    char32_t c = next_scalar(text, at);
    // Dropped characters do not count towards the 80.
    if (is_control(c)) continue;
    append_utf8(label, c);
    ++kept;
    blank = blank && is_white_space(c);
  }
  // `blank` is still true for empty input; otherwise white space around the text is kept.
  return blank ? std::string(fallback) : label;
}

}  // namespace vellacor::system
