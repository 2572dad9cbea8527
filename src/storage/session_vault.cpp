/*
 * Checks the session text and moves it in and out of one keyring item. Writing and reading both
 * take the storage hold before they touch the keyring. Both apply validate_auth, writing directly
 * and reading through decode_auth, which checks the encoding first. The keyring's own failure
 * reasons are replaced by fixed sentences.
 */
#include "storage/session_vault.hpp"

#include <algorithm>

#include "attachments/text_rules.hpp"

namespace vellacor::storage {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Narrower than isspace, which also takes vertical tab and form feed; JSON allows neither.
bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

Result<void> validate_auth(std::string_view text) {
  // Comes first, so an oversized text is never parsed.
  if (text.size() > kSessionLimit) return fail("Session is too large.");
  // The parser would skip a leading byte order mark and stop at a NUL byte as at the end of
  // the text; neither belongs to a JSON text.
  if (text.starts_with(kByteOrderMark) || text.find('\0') != std::string_view::npos ||
      !nlohmann::json::accept(text)) {
    return fail("Session is not valid JSON.");
  }
  // The text is already known to be one whole value, so its first character tells the kind:
  // {"a":1} passes, while [1] and "{" do not.
  const auto first = std::find_if_not(text.begin(), text.end(), is_json_space);
  if (first == text.end() || *first != '{') return fail("Session is not an object.");
  return {};
}

Result<std::string> decode_auth(std::string_view bytes) {
  // Precedes the JSON rules so that broken encoding is reported as damage.
  if (!attachments::valid_utf8(bytes)) {
    return fail("Stored session is damaged; the original file was preserved.");
  }
  if (auto valid = validate_auth(bytes); !valid) return fail(valid.error());
  return std::string(bytes);
}

Result<void> write_auth(StorageAccess& access, Keyring& keyring,
                        const std::optional<std::string>& session) {
  auto hold = access.take();
  if (!hold) return fail(hold.error());
  if (!session) {
    if (!keyring.remove(kSessionAccount)) return fail("Session could not be removed.");
    return {};
  }
  if (auto valid = validate_auth(*session); !valid) return fail(valid.error());
  if (!keyring.store(kSessionAccount, *session)) {
    return fail("The system keyring could not protect this session.");
  }
  return {};
}

Result<nlohmann::json> read_auth(StorageAccess& access, Keyring& keyring) {
  auto hold = access.take();
  if (!hold) return fail(hold.error());
  auto stored = keyring.find(kSessionAccount);
  if (!stored) return fail("The system keyring could not restore this session.");
  if (!*stored) return nullptr;
  auto text = decode_auth(**stored);
  if (!text) return fail(text.error());
  return std::move(*text);
}

}  // namespace vellacor::storage
