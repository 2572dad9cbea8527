/*
 * Reduces a caller's content type to its bare name and compares that byte for byte with a fixed
 * list.
 */
#include "attachments/content_type.hpp"

#include <algorithm>
#include <array>

#include "attachments/text_rules.hpp"

namespace vellacor::attachments {
namespace {

// The size must match the list: missing entries would be empty texts, and valid_mime would accept
// an empty type.
constexpr std::array<std::string_view, 14> kAccepted = {
    "image/png",  "image/gif",   "image/jpeg",  "image/webp",      "image/heic",
    "image/heif", "audio/mp4",   "audio/wav",   "audio/ogg",       "audio/mpeg",
    "audio/webm", "audio/x-m4a", "audio/x-wav", "application/pdf",
};

}  // namespace

std::string canonical_mime(std::string_view type) {
  // Without a ";" find answers npos and substr keeps the whole text.
  std::string canonical(trim_white_space(type.substr(0, type.find(';'))));
  for (char& c : canonical) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return canonical;
}

bool valid_mime(std::string_view type) {
  return std::find(kAccepted.begin(), kAccepted.end(), type) != kAccepted.end();
}

}  // namespace vellacor::attachments
