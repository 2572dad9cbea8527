/*
 * Serves the front end's files from a sorted table held in memory. A request path is looked up by
 * binary search, the entry found is unpacked from Brotli into a string, and the content type is
 * worked out separately from the path's extension. The table is only read, and a found entry is a
 * pointer into it, valid as long as the table's storage.
 */
#include "config/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vellacor::config {

const Asset* find_asset(AssetTable table, std::string_view path, std::string_view page) {
  // Declared outside the branch because `path` then views it, and the search below still reads it.
  std::string root_page;
  if (path.empty() || path == "/") {
    root_page = "/" + std::string(page);
    path = root_page;
  }
  // The search relies on the table's byte order by key; it gives the first key not below `path`,
  // so equality must still be tested.
  auto it = std::ranges::lower_bound(table, path, {}, &Asset::key);
  if (it == table.end() || it->key != path) return nullptr;
  return &*it;
}

Result<std::string> decompress(const Asset& asset) {
  std::string bytes(asset.size, '\0');
  // Holds the room available going in and the bytes written coming out; a stream that ends short
  // of `asset.size` is refused as well.
  std::size_t decoded = bytes.size();
  auto result = BrotliDecoderDecompress(asset.body.size(), asset.body.data(), &decoded,
                                        reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) {
    return fail("The stored asset " + std::string(asset.key) + " is damaged.");
  }
  return bytes;
}

std::string_view content_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
  }};
  auto name = path.substr(path.find_last_of('/') + 1);  // npos + 1 is the whole path
  // Looking only in the last path segment keeps a dot in a folder name from counting:
  // "/v1.2/readme" has no extension.
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string extension(name.substr(dot));
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [known, type] : kTypes) {
    if (extension == known) return type;
  }
  return "application/octet-stream";
}

}  // namespace vellacor::config
