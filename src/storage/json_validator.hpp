#pragma once

#include <string_view>

namespace vellacor::storage {

// What a scan of JSON text found, without building any of it.
struct JsonTextShape {
  // Exactly whether `read_json(text)` reads it: one value (after an optional UTF-8 byte
  // order mark, with whitespace around it and nothing else after it), valid UTF-8 in its
  // strings, no number too large for a double, and nesting within kMaxJsonDepth.
  bool valid = false;
  // The value is an object whose member `version` is the integer 2 (not 2.0, 2e0 or "2");
  // of repeated members the last counts, and member names are compared after unescaping.
  bool version_two = false;
};

JsonTextShape scan_json_text(std::string_view text);

}  // namespace vellacor::storage
