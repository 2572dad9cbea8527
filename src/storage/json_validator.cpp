#include "storage/json_validator.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "storage/json_bytes.hpp"
#include "storage/json_reader.hpp"

namespace vellacor::storage {
namespace {

bool is_digit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

int hex_digit(unsigned char byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

// The code unit that the four bytes at `p` spell in hex, or -1 when one is not a hex digit.
int code_unit(const unsigned char* p) {
  int unit = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_digit(p[i]);
    if (digit < 0) return -1;
    unit = unit << 4 | digit;
  }
  return unit;
}

// Whether the content of a valid string literal, between its quotes, spells `version`
// once its escapes are read.
bool names_version(const unsigned char* p, const unsigned char* end) {
  constexpr std::string_view kVersion = "version";
  std::size_t matched = 0;
  while (p != end) {
    int unit = *p++;
    if (unit == '\\') {
      unit = *p++;
      switch (unit) {
        case 'b':
          unit = '\b';
          break;
        case 'f':
          unit = '\f';
          break;
        case 'n':
          unit = '\n';
          break;
        case 'r':
          unit = '\r';
          break;
        case 't':
          unit = '\t';
          break;
        case 'u':
          unit = code_unit(p);
          p += 4;
          break;
        default:
          break;  // the quote, the backslash and the solidus stand for themselves
      }
    }
    // Any byte or unit beyond ASCII differs from every letter of the name.
    if (matched == kVersion.size() || unit != kVersion[matched]) return false;
    ++matched;
  }
  return matched == kVersion.size();
}

class Scanner {
 public:
  explicit Scanner(std::string_view text)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

  JsonTextShape scan() {
    JsonTextShape shape;
    shape.valid = document();
    shape.version_two = shape.valid && version_two_;
    return shape;
  }

 private:
  // The whole text: one value and nothing after it but whitespace.
  bool document() {
    if (!skip_byte_order_mark()) return false;
    if (!value_sequence()) return false;
    skip_whitespace();
    return p_ == end_;
  }

  // Reads one value, nested containers included, keeping the open ones in `open_`.
  bool value_sequence() {
    for (;;) {
      skip_whitespace();
      const Read read = value();
      if (read == Read::failed) return false;
      if (read == Read::opened) continue;
      // The value just read ends members and elements until a comma asks for the next.
      for (;;) {
        if (open_.empty()) return true;
        skip_whitespace();
        const unsigned char next = peek();
        const char container = open_.back();
        if (next == ',') {
          ++p_;
          if (container == '{' && !member_name()) return false;
          break;
        }
        if (next != (container == '{' ? '}' : ']')) return false;
        ++p_;
        open_.pop_back();
      }
    }
  }

  enum class Read { failed, complete, opened };

  // One value, or the opening of a container that has content (after an object's `{`, its
  // first member name is read too).
  Read value() {
    const unsigned char* start = p_;
    const bool version_member = version_member_;
    version_member_ = false;
    if (version_member) version_two_ = false;
    switch (peek()) {
      case '{':
        if (open_.size() == kMaxJsonDepth) return Read::failed;
        ++p_;
        skip_whitespace();
        if (peek() == '}') {
          ++p_;
          return Read::complete;
        }
        open_.push_back('{');
        return member_name() ? Read::opened : Read::failed;
      case '[':
        if (open_.size() == kMaxJsonDepth) return Read::failed;
        ++p_;
        skip_whitespace();
        if (peek() == ']') {
          ++p_;
          return Read::complete;
        }
        open_.push_back('[');
        return Read::opened;
      case '"':
        return string() ? Read::complete : Read::failed;
      case 't':
        return literal("true") ? Read::complete : Read::failed;
      case 'f':
        return literal("false") ? Read::complete : Read::failed;
      case 'n':
        return literal("null") ? Read::complete : Read::failed;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        if (!number()) return Read::failed;
        if (version_member) version_two_ = p_ - start == 1 && *start == '2';
        return Read::complete;
      default:
        return Read::failed;
    }
  }

  // After `{` or a comma in an object: the member's name and its colon.
  bool member_name() {
    skip_whitespace();
    if (peek() != '"') return false;
    const unsigned char* start = p_;
    if (!string()) return false;
    // With one container open, this object is the top-level value.
    if (open_.size() == 1) version_member_ = names_version(start + 1, p_ - 1);
    skip_whitespace();
    if (peek() != ':') return false;
    ++p_;
    return true;
  }

  bool skip_byte_order_mark() {
    if (p_ == end_ || *p_ != 0xEF) return true;
    if (end_ - p_ < 3 || p_[1] != 0xBB || p_[2] != 0xBF) return false;
    p_ += 3;
    return true;
  }

  void skip_whitespace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // The next byte, or NUL at the end of the text.
  unsigned char peek() const { return p_ == end_ ? '\0' : *p_; }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  // A string literal from its opening quote: no raw control characters, valid UTF-8, and
  // escapes as RFC 8259 has them, a high surrogate escape followed by a low one.
  bool string() {
    ++p_;
    for (;;) {
      p_ = skip_plain_ascii(p_, end_);
      if (p_ == end_) return false;
      const unsigned char byte = *p_;
      if (byte == '"') {
        ++p_;
        return true;
      }
      if (byte == '\\') {
        if (!escape()) return false;
      } else if (byte >= 0x80) {
        const auto length = utf8_sequence_length(p_, end_);
        if (length == 0) return false;
        p_ += length;
      } else {
        return false;  // a control character
      }
    }
  }

  bool escape() {
    ++p_;
    if (p_ == end_) return false;
    switch (*p_++) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        return true;
      case 'u': {
        const int unit = unicode_escape_digits();
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit < 0xD800 || unit > 0xDBFF) return unit >= 0;
        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
        p_ += 2;
        const int low = unicode_escape_digits();
        return low >= 0xDC00 && low <= 0xDFFF;
      }
      default:
        return false;
    }
  }

  // The four hex digits after `\u`, or -1.
  int unicode_escape_digits() {
    if (end_ - p_ < 4) return -1;
    const int unit = code_unit(p_);
    p_ += 4;
    return unit;
  }

  // A number as RFC 8259 writes it. nlohmann refuses one whose value, read as a double, is
  // infinite; only a number within a factor of ten of the largest double needs reading.
  bool number() {
    const unsigned char* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    bool nonzero = false;
    std::int64_t magnitude = 0;  // the power of ten of the first non-zero digit
    if (*p_ == '0') {
      ++p_;
    } else {
      const unsigned char* digits = p_;
      while (p_ != end_ && is_digit(*p_)) ++p_;
      nonzero = true;
      magnitude = p_ - digits - 1;
    }
    if (p_ != end_ && *p_ == '.') {
      const unsigned char* fraction = ++p_;
      if (p_ == end_ || !is_digit(*p_)) return false;
      for (; p_ != end_ && is_digit(*p_); ++p_) {
        if (!nonzero && *p_ != '0') {
          nonzero = true;
          magnitude = -(p_ - fraction) - 1;
        }
      }
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      bool negative = false;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) negative = *p_++ == '-';
      if (p_ == end_ || !is_digit(*p_)) return false;
      constexpr std::int64_t kFarBeyondAnyDouble = 1'000'000'000'000;
      std::int64_t exponent = 0;
      for (; p_ != end_ && is_digit(*p_); ++p_) {
        exponent = std::min(exponent * 10 + (*p_ - '0'), kFarBeyondAnyDouble);
      }
      magnitude += negative ? -exponent : exponent;
    }
    if (!nonzero || magnitude < 308) return true;
    if (magnitude > 308) return false;
    double parsed = 0;
    const auto read = std::from_chars(reinterpret_cast<const char*>(start),
                                      reinterpret_cast<const char*>(p_), parsed);
    return read.ec == std::errc{};
  }

  const unsigned char* p_;
  const unsigned char* const end_;
  std::string open_;             // '{' or '[' for each open container
  bool version_member_ = false;  // the value coming next is the top-level `version`
  bool version_two_ = false;
};

}  // namespace

JsonTextShape scan_json_text(std::string_view text) {
  return Scanner(text).scan();
}

}  // namespace vellacor::storage
