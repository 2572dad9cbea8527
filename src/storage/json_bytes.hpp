#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vellacor::storage {

// The first byte at or after `p` that a JSON string cannot simply carry over: a control
// character, the quote, the backslash, or a byte of a multi-byte UTF-8 sequence. Reads eight
// bytes at a time.
inline const unsigned char* skip_plain_ascii(const unsigned char* p, const unsigned char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  // Each term marks its first matching byte exactly (later marks may be false, but only
  // the lowest one is used): below 0x20, equal to the quote, equal to the backslash, 0x80 or
  // above.
  const auto below = [](std::uint64_t word, std::uint64_t bound) {
    return (word - kOnes * bound) & ~word & kHighs;
  };
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t marks = below(word, 0x20) | below(word ^ (kOnes * '"'), 1) |
                                below(word ^ (kOnes * '\\'), 1) | (word & kHighs);
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    if (marks != 0) return p + std::countr_zero(marks) / 8;
    p += 8;
  }
  while (p != end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\') ++p;
  return p;
}

// Length of the well-formed UTF-8 sequence that starts at `p` (whose first byte is 0x80 or
// above), or 0 when it is ill-formed or cut short by `end`: overlong forms, surrogates
// (ED A0..BF) and code points above U+10FFFF are ill-formed.
inline std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = p[0];
  const auto left = static_cast<std::size_t>(end - p);
  const auto tail = [p](std::size_t i) { return p[i] >= 0x80 && p[i] <= 0xBF; };
  if (lead >= 0xC2 && lead <= 0xDF) {
    return left >= 2 && tail(1) ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3) return 0;
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return p[1] >= low && p[1] <= high && tail(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4) return 0;
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= low && p[1] <= high && tail(2) && tail(3) ? 4 : 0;
  }
  return 0;  // a continuation byte, C0, C1 or F5..FF
}

}  // namespace vellacor::storage
