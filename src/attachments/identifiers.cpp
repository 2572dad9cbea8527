/*
 * Decides which ids are acceptable and turns a list of ids into a file name of fixed length.
 * opaque_key does not check its texts, so its callers apply valid_identifier to them.
 */
#include "attachments/identifiers.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "attachments/text_rules.hpp"

namespace vellacor::attachments {

bool valid_identifier(std::string_view text) {
  if (text.empty() || text.size() > 240 || text == "." || text == "..") return false;
  // This must precede the loop: in valid UTF-8 the byte after C2 lies in 80 to BF, so the loop
  // only needs the upper bound 9F. U+00A0, encoded as C2 A0, passes.
  if (!valid_utf8(text)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\') return false;
    // U+0080 to U+009F are encoded as C2 80 to C2 9F.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      return false;
    }
  }
  return true;
}

std::string opaque_key(std::initializer_list<std::string_view> parts) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 is unavailable");
  }
  for (std::string_view part : parts) {
    std::array<unsigned char, 8> length{};
    std::uint64_t size = part.size();
    // Takes the lowest byte first: a size of 300 becomes 2C 01 and six zero bytes, on any machine.
    for (auto& byte : length) {
      byte = static_cast<unsigned char>(size & 0xFF);
      size >>= 8;
    }
    EVP_DigestUpdate(digest.get(), length.data(), length.size());
    EVP_DigestUpdate(digest.get(), part.data(), part.size());
  }
  std::array<unsigned char, 32> sum{};
  unsigned int sum_length = 0;
  EVP_DigestFinal_ex(digest.get(), sum.data(), &sum_length);

  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(64);
  for (unsigned char byte : sum) {
    // High half first, so the byte A7 becomes "a7".
    key.push_back(kHex[byte >> 4]);
    key.push_back(kHex[byte & 0x0F]);
  }
  return key;
}

}  // namespace vellacor::attachments
