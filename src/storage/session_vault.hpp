#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "storage/keyring.hpp"
#include "storage/storage_access.hpp"

namespace vellacor::storage {

// The signed-in session is the front end's: one JSON object, kept as its exact text in one
// keyring item. The native side only checks that it is an object of bounded size.
inline constexpr char kSessionAccount[] = "auth-session";
inline constexpr std::size_t kSessionLimit = 1'048'576;  // bytes of UTF-8, inclusive

// The session text rules, in order: at most 1 MiB, exactly one JSON value (white space
// around it allowed), and that value an object. Answers the sentence of the first rule
// broken.
Result<void> validate_auth(std::string_view text);

// The stored bytes as session text: valid UTF-8 that passes `validate_auth`.
Result<std::string> decode_auth(std::string_view bytes);

// Body of the command `write_auth`: stores the checked text, or removes the item for
// nothing. A refused text leaves the item as it was.
Result<void> write_auth(StorageAccess& access, Keyring& keyring,
                        const std::optional<std::string>& session);

// Body of the command `read_auth`: the stored text as a JSON string, or JSON null when
// nothing is stored. A damaged item is reported on every read and left in place.
Result<nlohmann::json> read_auth(StorageAccess& access, Keyring& keyring);

}  // namespace vellacor::storage
