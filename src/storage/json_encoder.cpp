#include "storage/json_encoder.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "storage/json_bytes.hpp"

namespace vellacor::storage {
namespace {

using json = nlohmann::json;

// The text written so far: `text_` is kept longer than needed so that most writes are plain
// copies through a pointer, and is cut to `used_` at the end.
class Output {
 public:
  // Where `count` more bytes may be written; `commit` says how many were.
  char* room(std::size_t count) {
    if (text_.size() - used_ < count) text_.resize(std::max(text_.size() * 2, used_ + count));
    return text_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }

  void put(std::string_view bytes) {
    commit(std::copy(bytes.begin(), bytes.end(), room(bytes.size())));
  }
  void put(char byte) {
    char* at = room(1);
    *at = byte;
    commit(at + 1);
  }

  std::size_t size() const { return used_; }
  void cut(std::size_t size) { used_ = size; }

  std::string take() && {
    text_.resize(used_);
    return std::move(text_);
  }

 private:
  std::string text_;
  std::size_t used_ = 0;
};

class Encoder {
 public:
  explicit Encoder(std::size_t max_depth) : max_depth_(max_depth) {}

  std::string encode(const json& root) && {
    value(root);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.is_object ? frame.member == frame.members_end
                          : frame.element == frame.elements_end) {
        out_.put(frame.is_object ? '}' : ']');
        stack_.pop_back();
        continue;
      }
      if (frame.started) out_.put(',');
      frame.started = true;
      if (frame.is_object) {
        const auto& [key, member] = *frame.member++;
        string(key);
        out_.put(':');
        value(member);  // may open a frame: `frame` is not used after this
      } else {
        prefetch_ahead(frame.element, frame.elements_end);
        value(*frame.element++);
      }
    }
    return std::move(out_).take();
  }

 private:
  // An open object or array and the next of its members or elements to write.
  struct Frame {
    bool is_object = false;
    bool started = false;
    json::object_t::const_iterator member{}, members_end{};
    json::array_t::const_iterator element{}, elements_end{};
  };

  // Values parsed or copied one after the other lie one after the other in memory, each
  // followed by what it holds. Asking for the memory of a later element, up to where the
  // element after it starts, lets it arrive while this one is written: a large document is
  // far larger than the caches, and waiting for each of its pieces in turn is what costs.
  // Prefetching never faults, whatever the addresses.
  static void prefetch_ahead(json::array_t::const_iterator element,
                             json::array_t::const_iterator end) {
    constexpr std::ptrdiff_t kAhead = 2;
    constexpr std::uintptr_t kMostBytes = 4096;
    constexpr std::uintptr_t kLine = 64;
    if (end - element <= kAhead + 1) return;
    std::uintptr_t from = address_of(element[kAhead]);
    const std::uintptr_t to = address_of(element[kAhead + 1]);
    if (from == 0 || to <= from) return;
    for (const auto stop = std::min(to, from + kMostBytes); from < stop; from += kLine) {
      __builtin_prefetch(reinterpret_cast<const void*>(from));
    }
  }

  // Where the heap block of a container or string starts; 0 for other values.
  static std::uintptr_t address_of(const json& node) {
    switch (node.type()) {
      case json::value_t::object:
        return reinterpret_cast<std::uintptr_t>(&node.get_ref<const json::object_t&>());
      case json::value_t::array:
        return reinterpret_cast<std::uintptr_t>(&node.get_ref<const json::array_t&>());
      case json::value_t::string:
        return reinterpret_cast<std::uintptr_t>(&node.get_ref<const json::string_t&>());
      default:
        return 0;
    }
  }

  // Writes a scalar whole; writes the opening of a container that has content and opens its
  // frame.
  void value(const json& node) {
    switch (node.type()) {
      case json::value_t::object: {
        check_depth();
        const auto& members = node.get_ref<const json::object_t&>();
        if (members.empty()) return out_.put("{}");
        out_.put('{');
        Frame frame;
        frame.is_object = true;
        frame.member = members.begin();
        frame.members_end = members.end();
        stack_.push_back(frame);
        return;
      }
      case json::value_t::array: {
        check_depth();
        const auto& elements = node.get_ref<const json::array_t&>();
        if (elements.empty()) return out_.put("[]");
        out_.put('[');
        Frame frame;
        frame.element = elements.begin();
        frame.elements_end = elements.end();
        stack_.push_back(frame);
        return;
      }
      case json::value_t::string:
        return string(node.get_ref<const json::string_t&>());
      case json::value_t::boolean:
        return out_.put(node.get<bool>() ? "true" : "false");
      case json::value_t::null:
        return out_.put("null");
      case json::value_t::number_integer:
        return integer(node.get<json::number_integer_t>());
      case json::value_t::number_unsigned:
        return integer(node.get<json::number_unsigned_t>());
      default:  // floats, binary values and discarded values
        return delegate(node);
    }
  }

  // Before a container is opened: refuses one more level than `max_depth_`.
  void check_depth() const {
    if (stack_.size() == max_depth_) throw std::length_error("JSON nested too deeply");
  }

  template <class Integer>
  void integer(Integer number) {
    constexpr std::size_t kLongest = 20;  // "-9223372036854775808", "18446744073709551615"
    char* at = out_.room(kLongest);
    out_.commit(std::to_chars(at, at + kLongest, number).ptr);
  }

  void string(std::string_view text) {
    const auto start = out_.size();
    if (escaped(text)) return;
    // nlohmann decides which bytes each U+FFFD stands for.
    out_.cut(start);
    delegate(json(text));
  }

  // Writes `text` quoted and escaped as nlohmann escapes it; false when it is not valid
  // UTF-8, with part of it written.
  bool escaped(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    // Room for the quotes and, for each escape, for the rest of the text.
    char* at = out_.room(text.size() + 2);
    *at++ = '"';
    const auto* run = p;  // the first byte not yet copied
    for (;;) {
      p = skip_plain_ascii(p, end);
      if (p == end) break;
      if (*p >= 0x80) {
        const auto length = utf8_sequence_length(p, end);
        if (length == 0) return false;
        p += length;
        continue;
      }
      at = copy(run, p, at);
      out_.commit(at);
      at = out_.room(kLongestEscape + static_cast<std::size_t>(end - p) + 1);
      at = escape(*p, at);
      run = ++p;
    }
    at = copy(run, end, at);
    *at++ = '"';
    out_.commit(at);
    return true;
  }

  static char* copy(const unsigned char* from, const unsigned char* to, char* at) {
    const auto count = static_cast<std::size_t>(to - from);
    std::memcpy(at, from, count);
    return at + count;
  }

  static constexpr std::size_t kLongestEscape = 6;  // \u00XX

  static char* escape(unsigned char byte, char* at) {
    const auto pair = [at](char letter) {
      at[0] = '\\';
      at[1] = letter;
      return at + 2;
    };
    switch (byte) {
      case '"':
        return pair('"');
      case '\\':
        return pair('\\');
      case '\b':
        return pair('b');
      case '\f':
        return pair('f');
      case '\n':
        return pair('n');
      case '\r':
        return pair('r');
      case '\t':
        return pair('t');
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        const char code[kLongestEscape] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        return std::copy(code, code + kLongestEscape, at);
      }
    }
  }

  void delegate(const json& node) {
    if (!serializer_) {
      serializer_.emplace(nlohmann::detail::output_adapter<char, std::string>(scratch_), ' ',
                          json::error_handler_t::replace);
    }
    scratch_.clear();
    serializer_->dump(node, /*pretty_print=*/false, /*ensure_ascii=*/false, 0);
    out_.put(scratch_);
  }

  const std::size_t max_depth_;
  Output out_;
  std::vector<Frame> stack_;
  std::string scratch_;  // what nlohmann's serializer writes, copied into `out_`
  std::optional<nlohmann::detail::serializer<json>> serializer_;  // made on first use
};

}  // namespace

std::string encode_compact_json(const nlohmann::json& value, std::size_t max_depth) {
  return Encoder(max_depth).encode(value);
}

}  // namespace vellacor::storage
