#include "oauth/callback_request.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "attachments/text_rules.hpp"

namespace vellacor::oauth {
namespace {

constexpr std::array<std::string_view, 4> kQueryKeys = {"code", "error", "error_description",
                                                        "error_code"};

// The character that starts at `at` and its length in bytes. A byte that does not start a
// well-formed sequence counts as a character of its own (no white space).
std::pair<char32_t, std::size_t> character_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4 || at + length > text.size())) return {0, 1};
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {0, 1};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

// The words of a line split at Unicode white space.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0, at = 0;
  while (at < line.size()) {
    const auto [character, length] = character_at(line, at);
    if (attachments::is_white_space(character)) {
      if (at > start) words.push_back(line.substr(start, at - start));
      start = at + length;
    }
    at += length;
  }
  if (start < line.size()) words.push_back(line.substr(start));
  return words;
}

void append_percent_encoded(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

// Bytes the URL standard writes percent-encoded in the path of an http URL.
bool in_path_set(unsigned char c) {
  return c < 0x21 || c > 0x7E || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' ||
         c == '`' || c == '{' || c == '}';
}

// ... and in its query.
bool in_query_set(unsigned char c) {
  return c < 0x21 || c > 0x7E || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool is_single_dot(std::string_view segment) {
  return segment == "." || equals_ignoring_case(segment, "%2e");
}

bool is_double_dot(std::string_view segment) {
  return segment == ".." || equals_ignoring_case(segment, ".%2e") ||
         equals_ignoring_case(segment, "%2e.") || equals_ignoring_case(segment, "%2e%2e");
}

// The path of `http://host` followed by `path` (which begins with a slash), as the URL
// standard parses it: backslashes are slashes, "." and ".." segments (also percent-encoded)
// are resolved, and the path set is percent-encoded.
std::string parsed_path(std::string_view path) {
  std::vector<std::string> segments;
  std::string buffer;
  for (std::size_t at = 1; at <= path.size(); ++at) {
    const bool end = at == path.size();
    if (end || path[at] == '/' || path[at] == '\\') {
      if (is_double_dot(buffer)) {
        if (!segments.empty()) segments.pop_back();
        if (end) segments.emplace_back();
      } else if (is_single_dot(buffer)) {
        if (end) segments.emplace_back();
      } else {
        segments.push_back(buffer);
      }
      buffer.clear();
    } else if (in_path_set(static_cast<unsigned char>(path[at]))) {
      append_percent_encoded(buffer, static_cast<unsigned char>(path[at]));
    } else {
      buffer += path[at];
    }
  }
  std::string out;
  for (const auto& segment : segments) out += '/' + segment;
  return out.empty() ? "/" : out;
}

std::string encoded_query(std::string_view query) {
  std::string out;
  for (char c : query) {
    if (in_query_set(static_cast<unsigned char>(c))) {
      append_percent_encoded(out, static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One name or value of a form-urlencoded query: "+" is a space, and "%" with two hexadecimal
// digits is that byte; any other "%" stays as it is.
std::string form_decoded(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '+') {
      out += ' ';
    } else if (text[at] == '%' && at + 2 < text.size() && hex_value(text[at + 1]) >= 0 &&
               hex_value(text[at + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[at + 1]) * 16 + hex_value(text[at + 2]));
      at += 2;
    } else {
      out += text[at];
    }
  }
  return out;
}

struct QueryPair {
  std::string key;
  std::string value;
};

std::vector<QueryPair> form_pairs(std::string_view query) {
  std::vector<QueryPair> pairs;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const auto piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (piece.empty()) continue;
    const auto equals = piece.find('=');
    pairs.push_back(
        {form_decoded(piece.substr(0, equals)),
         equals == std::string_view::npos ? "" : form_decoded(piece.substr(equals + 1))});
  }
  return pairs;
}

}  // namespace

std::optional<Callback> callback_from_request(std::string_view request,
                                              std::string_view expected_path, std::uint16_t port) {
  auto line = request.substr(0, request.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  const auto words = words_of(line);
  if (words.size() < 2 || words[0] != "GET") return std::nullopt;
  auto target = words[1];
  if (!target.starts_with('/') || target.starts_with("//")) return std::nullopt;
  // The URL parser drops control characters and spaces at the end of its input.
  while (!target.empty() && static_cast<unsigned char>(target.back()) <= 0x20) {
    target.remove_suffix(1);
  }
  if (target.find('#') != std::string_view::npos) return std::nullopt;

  const auto question = target.find('?');
  if (parsed_path(target.substr(0, question)) != expected_path) return std::nullopt;
  if (question == std::string_view::npos) return std::nullopt;
  const auto query = target.substr(question + 1);

  std::vector<std::string> seen;
  bool code = false, error_key = false, error_value = false;
  for (const auto& pair : form_pairs(query)) {
    if (std::find(kQueryKeys.begin(), kQueryKeys.end(), pair.key) == kQueryKeys.end()) {
      return std::nullopt;
    }
    if (std::find(seen.begin(), seen.end(), pair.key) != seen.end()) return std::nullopt;
    seen.push_back(pair.key);
    if (pair.key == "code") code = !pair.value.empty();
    if (pair.key == "error") error_key = true, error_value = !pair.value.empty();
  }
  if (!code && !error_value) return std::nullopt;
  return Callback{.url = "http://127.0.0.1:" + std::to_string(port) + std::string(expected_path) +
                         "?" + encoded_query(query),
                  .signed_in = code && !error_key};
}

}  // namespace vellacor::oauth
