/*
 * Stands in for the system keyring with a map, so tests can read or seed its items directly and
 * make each kind of call fail on its own without changing what is stored.
 */
#pragma once

#include <map>
#include <string>

#include "storage/keyring.hpp"

namespace vellacor::testing {

// A keyring in memory: items by account name, and switches that make its calls fail.
class FakeKeyring final : public storage::Keyring {
 public:
  Result<std::optional<std::string>> find(std::string_view account) override {
    if (fail_find) return fail("refused");
    auto item = items.find(std::string(account));
    // An unknown account is a success with no value, which callers must tell apart from a failed
    // lookup.
    if (item == items.end()) return std::nullopt;
    return item->second;
  }
  Result<void> store(std::string_view account, std::string_view secret) override {
    if (fail_store) return fail("refused");
    items[std::string(account)] = std::string(secret);
    return {};
  }
  Result<void> remove(std::string_view account) override {
    if (fail_remove) return fail("refused");
    // Removing an account that is not there also succeeds.
    items.erase(std::string(account));
    return {};
  }

  std::map<std::string, std::string> items;
  bool fail_find = false;
  bool fail_store = false;
  bool fail_remove = false;
};

}  // namespace vellacor::testing
