#include "storage/json_reader.hpp"

#include <string>
#include <utility>

namespace vellacor::storage {
namespace {

using json = nlohmann::json;

// Builds the value from the parser's events with a stack of the open containers, as
// nlohmann's own builder does, and adds the depth limit and the handling of repeated
// members.
class Builder {
 public:
  Builder(json& root, const JsonReadOptions& options) : root_(root), options_(options) {}

  const std::string& error() const { return error_; }

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(json::number_integer_t value) { return put(value); }
  bool number_unsigned(json::number_unsigned_t value) { return put(value); }
  bool number_float(json::number_float_t value, const json::string_t&) { return put(value); }
  bool string(json::string_t& value) { return put(std::move(value)); }
  bool binary(json::binary_t& value) { return put(json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(json::string_t& name) {
    Frame& frame = open_.back();
    auto& members = frame.container->get_ref<json::object_t&>();
    auto [member, added] = members.try_emplace(std::move(name));
    if (!added) {
      if (options_.repeated == RepeatedMembers::Refuse) {
        error_ = "duplicate field `" + member->first + "`";
        return false;
      }
      if (options_.repeated_at) options_.repeated_at->push_back(path_to(member->first));
      member->second = nullptr;
    }
    frame.member = &member->second;
    frame.name = &member->first;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& problem) {
    // "[json.exception.parse_error.101] parse error at ..." without the bracketed tag.
    std::string what = problem.what();
    const auto tag_end = what.find("] ");
    error_ = tag_end == std::string::npos ? what : what.substr(tag_end + 2);
    return false;
  }

 private:
  struct Frame {
    json* container = nullptr;
    json* member = nullptr;             // in an object: the value of the current member
    const std::string* name = nullptr;  // and its name
  };

  // Where the next value goes: the root, the next element or the current member.
  json* place(json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& frame = open_.back();
    if (frame.container->is_array()) {
      auto& elements = frame.container->get_ref<json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    *frame.member = std::move(value);
    return frame.member;
  }

  template <class Value>
  bool put(Value&& value) {
    place(json(std::forward<Value>(value)));
    return true;
  }

  bool open(json::value_t type) {
    if (open_.size() == kMaxJsonDepth) {
      error_ = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    open_.push_back({place(json(type))});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  // The path of member `name` of the innermost open object.
  MemberPath path_to(const std::string& name) const {
    MemberPath path;
    for (std::size_t level = 0; level + 1 < open_.size(); ++level) {
      const Frame& parent = open_[level];
      if (parent.container->is_array()) {
        path.push_back(std::to_string(parent.container->size() - 1));
      } else {
        path.push_back(*parent.name);
      }
    }
    path.push_back(name);
    return path;
  }

  json& root_;
  const JsonReadOptions& options_;
  std::vector<Frame> open_;
  std::string error_;
};

}  // namespace

Result<json> read_json(std::string_view text, JsonReadOptions options) {
  // nlohmann's reader takes a NUL byte for the end of its input; in JSON text it can only
  // stand where nothing may.
  if (text.find('\0') != std::string_view::npos) return fail("NUL byte in JSON text");
  json value;
  Builder builder(value, options);
  if (!json::sax_parse(text, &builder)) {
    return fail(builder.error().empty() ? "invalid JSON" : builder.error());
  }
  return value;
}

bool nested_within(const json& value, std::size_t max_depth) {
  if (!value.is_structured()) return true;
  if (max_depth == 0) return false;
  std::vector<std::pair<json::const_iterator, json::const_iterator>> open;
  open.emplace_back(value.cbegin(), value.cend());
  while (!open.empty()) {
    auto& [next, end] = open.back();
    if (next == end) {
      open.pop_back();
      continue;
    }
    const json& child = *next++;
    if (!child.is_structured()) continue;
    if (open.size() == max_depth) return false;
    open.emplace_back(child.cbegin(), child.cend());
  }
  return true;
}

}  // namespace vellacor::storage
