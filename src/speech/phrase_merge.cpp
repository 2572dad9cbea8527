/*
 * Folds the texts a recognizer delivers into a list of phrases, using ICU for Unicode properties
 * and case. merge_phrase compares texts by phrase_key, so differences in case, spacing and
 * punctuation do not count, while the stored phrase keeps its own spelling.
 */
#include "speech/phrase_merge.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace vellacor::speech {
namespace {

bool counts(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The full lower-case mapping of one character on its own (ß stays, İ becomes i̇).
void append_lower(std::string& out, UChar32 c) {
  // A character above U+FFFF takes two UTF-16 units, the most one code point needs.
  UChar source[2];
  int32_t length = 0;
  U16_APPEND_UNSAFE(source, length, c);
  UChar lower[8];
  UErrorCode status = U_ZERO_ERROR;
  int32_t lower_length = u_strToLower(lower, 8, source, length, "", &status);
  if (U_FAILURE(status)) return;
  for (int32_t i = 0; i < lower_length;) {
    UChar32 mapped;
    U16_NEXT(lower, i, lower_length, mapped);
    char bytes[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(bytes, n, mapped);
    out.append(bytes, static_cast<std::size_t>(n));
  }
}

std::string_view trim(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto size = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < size) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(bytes, next, size, c);
    // A malformed sequence gives a negative value and stops the trimming, so its bytes stay in the
    // text.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  int32_t end = size;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    // Bounded by `begin`, so it never steps back into the part already cut; a text of white space
    // alone ends up empty.
    U8_PREV(bytes, begin, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace

std::string phrase_key(std::string_view text) {
  std::string key;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto size = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < size;) {
    UChar32 c;
    U8_NEXT(bytes, i, size, c);
    // Malformed bytes add nothing to the key.
    if (c >= 0 && counts(c)) append_lower(key, c);
  }
  return key;
}

void merge_phrase(std::vector<std::string>& phrases, std::string_view text) {
  const auto key = phrase_key(text);
  if (key.empty()) return;
  // "buy milk" after "Buy milk." is dropped, and the first spelling stays.
  if (!phrases.empty() && phrase_key(phrases.back()) == key) return;
  std::string joined;
  for (const auto& phrase : phrases) joined += phrase_key(phrase);
  // With "Buy milk" and "eggs" stored, `joined` is "buymilkeggs"; "Buy milk, eggs and bread"
  // starts with it and replaces both. For an empty list the prefix is empty and clearing changes
  // nothing.
  if (key.starts_with(joined)) phrases.clear();
  phrases.emplace_back(trim(text));
}

}  // namespace vellacor::speech
