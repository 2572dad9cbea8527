/*
 * Turns sixteen bytes from OpenSSL's random generator into lowercase hex text.
 */
#include "shell/one_time_id.hpp"

#include <openssl/rand.h>

#include <array>

namespace vellacor::shell {

std::optional<std::string> one_time_id() {
  std::array<unsigned char, 16> random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char byte : random) {
    // High half first: byte 0x0f gives "0f", so leading zeros keep the length fixed.
    id += kHex[byte >> 4];
    id += kHex[byte & 15];
  }
  return id;
}

}  // namespace vellacor::shell
