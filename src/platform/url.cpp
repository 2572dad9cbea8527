/*
 * Parses and resolves URLs with libcurl's URL handle, then copies the parts into a Url. Both entry
 * points end in the same reading step, so a resolved reference meets the same scheme and host
 * checks as a URL parsed directly.
 */
#include "platform/url.hpp"

#include <curl/curl.h>

#include <memory>

namespace vellacor::platform {
namespace {

struct UrlHandleFree {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

// An absent part is reported by libcurl as an error code, so it comes back as nothing. The string
// belongs to libcurl and is copied before it is freed.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(handle, which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
  std::string copy(value);
  curl_free(value);
  return copy;
}

Result<Url> read(CURLU* handle) {
  Url url;
  url.scheme = part(handle, CURLUPART_SCHEME).value_or("");
  // Checked again after resolving, because an absolute reference can replace the scheme of its
  // base.
  if (url.scheme != "http" && url.scheme != "https") return fail("not an http or https URL");
  url.has_credentials = part(handle, CURLUPART_USER).has_value() ||
                        part(handle, CURLUPART_PASSWORD).has_value() ||
                        part(handle, CURLUPART_OPTIONS).has_value();
  auto host = part(handle, CURLUPART_HOST);
  if (!host || host->empty()) return fail("no host");
  // Lower-cases ASCII letters by hand, so the result does not depend on the C locale.
  for (char& c : *host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  url.host = std::move(*host);
  if (auto port = part(handle, CURLUPART_PORT)) {
    int number = std::stoi(*port);
    int standard = url.scheme == "https" ? 443 : 80;
    if (number != standard) url.port = number;
  }
  url.path = part(handle, CURLUPART_PATH).value_or("/");
  url.query = part(handle, CURLUPART_QUERY);
  // The flag leaves the scheme's default port out of the text, in agreement with the port field.
  auto text = part(handle, CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
  if (!text) return fail("the URL cannot be written out");
  url.text = std::move(*text);
  return url;
}

}  // namespace

Result<Url> parse_url(std::string_view text) {
  UrlHandle handle(curl_url());
  if (!handle) return fail("out of memory");
  // libcurl wants a terminated string, which a string_view does not promise.
  std::string copy(text);
  if (curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) {
    return fail("not a URL");
  }
  return read(handle.get());
}

Result<Url> resolve_url(std::string_view base, std::string_view reference) {
  UrlHandle handle(curl_url());
  if (!handle) return fail("out of memory");
  std::string base_text(base), reference_text(reference);
  if (curl_url_set(handle.get(), CURLUPART_URL, base_text.c_str(), 0) != CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_URL, reference_text.c_str(), 0) != CURLUE_OK) {
    return fail("not a URL");
  }
  return read(handle.get());
}

}  // namespace vellacor::platform
