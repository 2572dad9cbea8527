/*
 * Parses JSON text after replacing escapes of lone surrogates, which the strict reader would
 * refuse. One scan builds a new string only if it finds such an escape; otherwise the reader gets
 * the caller's text itself. The scan judges nothing else and leaves malformed text for the reader
 * to report.
 */
#include "app/json_text.hpp"

#include <cctype>
#include <optional>
#include <string>

#include "storage/json_reader.hpp"

namespace vellacor {
namespace {

// Needs exactly four hex digits at `at`: "00e9" gives 233, while "00g9" or a text that ends early
// gives nothing.
std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    char c = text[i];
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 16 +
            (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
  }
  return value;
}

bool is_high(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Rewrites every `\u` escape of a lone surrogate inside string literals to `\ufffd`.
// Answers nothing when the text holds none, which is the common case.
std::optional<std::string> repair_lone_surrogates(std::string_view text) {
  std::optional<std::string> repaired;
  bool in_string = false;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!in_string) {
      if (c == '"') in_string = true;
      continue;
    }
    if (c == '"') {
      in_string = false;
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) continue;
    if (text[i + 1] != 'u') {
      ++i;  // skip the escaped character
      continue;
    }
    auto unit = hex4(text, i + 2);
    if (!unit) continue;  // malformed: the parser reports it
    bool lone = false;
    std::size_t length = 6;
    if (is_high(*unit)) {
      auto next = (i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u')
                      ? hex4(text, i + 8)
                      : std::nullopt;
      if (next && is_low(*next)) {
        length = 12;  // a proper pair
      } else {
        lone = true;
      }
    } else if (is_low(*unit)) {
      lone = true;
    }
    if (lone) {
      if (!repaired) repaired.emplace();
      repaired->append(text.substr(copied, i - copied)).append("\\ufffd");
      copied = i + 6;
    }
    // One less than the length, as the loop adds the last step.
    i += length - 1;
  }
  if (repaired) repaired->append(text.substr(copied));
  return repaired;
}

}  // namespace

Result<nlohmann::json> parse_json_text(std::string_view text,
                                       std::vector<storage::MemberPath>* repeated) {
  auto repaired = repair_lone_surrogates(text);
  // Views `repaired`, which must therefore live until the reader returns.
  std::string_view source = repaired ? std::string_view(*repaired) : text;
  return storage::read_json(
      source, {.repeated = storage::RepeatedMembers::LastWins, .repeated_at = repeated});
}

}  // namespace vellacor
