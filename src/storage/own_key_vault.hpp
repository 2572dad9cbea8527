#pragma once

#include <atomic>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/result.hpp"
#include "storage/keyring.hpp"
#include "storage/storage_access.hpp"

namespace vellacor::storage {

// The user's own AI-provider key: a secret of this device, kept unchanged in its own keyring
// item beside the session and never written anywhere else.
inline constexpr char kOwnKeyAccount[] = "own-ai-key";

// Whether a key is stored, as the two commands last saw it. The fetch bridge admits the
// provider's API only while it is true.
using OwnKeyPresence = std::atomic<bool>;

// Body of the command `read_own_ai_key`: the stored key as a JSON string, or JSON null when
// none is stored.
Result<nlohmann::json> read_own_ai_key(StorageAccess& access, Keyring& keyring,
                                       OwnKeyPresence* presence = nullptr);

// Body of the command `write_own_ai_key`: stores the key; nothing or an empty text removes
// the item.
Result<void> write_own_ai_key(StorageAccess& access, Keyring& keyring,
                              const std::optional<std::string>& key,
                              OwnKeyPresence* presence = nullptr);

}  // namespace vellacor::storage
