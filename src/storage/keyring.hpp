#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace vellacor::storage {

// The program's secret items in the desktop's keyring: one item per account name, all under
// the service "com.vellacor.desktop". Items hold bytes, stored and given back exactly as
// they are. Failures carry the keyring's own reason; callers answer their own sentence.
class Keyring {
 public:
  virtual ~Keyring() = default;

  // The item's bytes, or nothing when no item exists.
  virtual Result<std::optional<std::string>> find(std::string_view account) = 0;
  // Adds the item, or replaces the bytes of the one that exists: never two items.
  virtual Result<void> store(std::string_view account, std::string_view secret) = 0;
  // Removes the item; an item that does not exist counts as removed.
  virtual Result<void> remove(std::string_view account) = 0;
};

// The Secret Service of the session bus (GNOME Keyring, KWallet and others) through
// libsecret, in the default collection.
class SecretServiceKeyring final : public Keyring {
 public:
  Result<std::optional<std::string>> find(std::string_view account) override;
  Result<void> store(std::string_view account, std::string_view secret) override;
  Result<void> remove(std::string_view account) override;
};

}  // namespace vellacor::storage
