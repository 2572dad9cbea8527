#include "storage/keyring.hpp"

#include <libsecret/secret.h>

#include "config/identity.hpp"

namespace vellacor::storage {
namespace {

// The identifier is a string literal, so its view is NUL-terminated.
constexpr const char* kService = config::kIdentifier.data();

// Items are found by the two attributes alone, so any Secret Service client finds them too
// (`secret-tool lookup service com.vellacor.desktop account auth-session`).
const SecretSchema* schema() {
  static const SecretSchema kSchema = {
      "com.vellacor.desktop.Password",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
  };
  return &kSchema;
}

// Takes the reason out of a libsecret error and frees it.
std::string reason_of(GError* error, const char* otherwise) {
  if (error == nullptr) return otherwise;
  std::string reason = error->message;
  g_error_free(error);
  return reason;
}

}  // namespace

Result<std::optional<std::string>> SecretServiceKeyring::find(std::string_view account) {
  const std::string name(account);
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(
      schema(), nullptr, &error, "service", kService, "account", name.c_str(), nullptr);
  if (error != nullptr) return fail(reason_of(error, ""));
  if (value == nullptr) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string secret(bytes, length);
  secret_value_unref(value);
  return secret;
}

Result<void> SecretServiceKeyring::store(std::string_view account, std::string_view secret) {
  const std::string name(account);
  SecretValue* value =
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  GError* error = nullptr;
  const gboolean stored = secret_password_store_binary_sync(
      schema(), SECRET_COLLECTION_DEFAULT, kService, value, nullptr, &error, "service", kService,
      "account", name.c_str(), nullptr);
  secret_value_unref(value);
  if (!stored) return fail(reason_of(error, "the item was not stored"));
  return {};
}

Result<void> SecretServiceKeyring::remove(std::string_view account) {
  const std::string name(account);
  GError* error = nullptr;
  // Answers false without an error when there was nothing to remove.
  secret_password_clear_sync(schema(), nullptr, &error, "service", kService, "account",
                             name.c_str(), nullptr);
  if (error != nullptr) return fail(reason_of(error, ""));
  return {};
}

}  // namespace vellacor::storage
