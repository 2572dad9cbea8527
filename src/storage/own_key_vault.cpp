/*
 * Reads, replaces and removes a single keyring item. Both functions take the storage hold first
 * and keep it until they return. They record whether the item exists only after the keyring has
 * answered without an error, so a failed call leaves the flag as it was.
 */
#include "storage/own_key_vault.hpp"

#include "attachments/text_rules.hpp"

namespace vellacor::storage {

namespace {

void note(OwnKeyPresence* presence, bool stored) {
  if (presence) presence->store(stored);
}

}  // namespace

Result<nlohmann::json> read_own_ai_key(StorageAccess& access, Keyring& keyring,
                                       OwnKeyPresence* presence) {
  auto hold = access.take();
  if (!hold) return fail(hold.error());
  auto stored = keyring.find(kOwnKeyAccount);
  if (!stored) return fail("The system keyring could not read this key.");
  // Noted before the UTF-8 check, so a damaged key still counts as stored.
  note(presence, stored->has_value());
  if (!*stored) return nullptr;
  // Only a key written through this command is ever stored, and that is UTF-8 text.
  if (!attachments::valid_utf8(**stored)) return fail("The stored key is damaged.");
  return std::move(**stored);
}

Result<void> write_own_ai_key(StorageAccess& access, Keyring& keyring,
                              const std::optional<std::string>& key, OwnKeyPresence* presence) {
  auto hold = access.take();
  if (!hold) return fail(hold.error());
  // An empty text takes the removal path, so storing never receives zero bytes from here.
  if (!key || key->empty()) {
    if (!keyring.remove(kOwnKeyAccount))
      return fail("The system keyring could not remove this key.");
    note(presence, false);
    return {};
  }
  if (!keyring.store(kOwnKeyAccount, *key)) {
    return fail("The system keyring could not store this key.");
  }
  note(presence, true);
  return {};
}

}  // namespace vellacor::storage
