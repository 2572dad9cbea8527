#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace vellacor::config {

// One file of the built front end, stored in the program's read-only data.
struct Asset {
  std::string_view key;                 // absolute path: "/index.html", "/assets/..."
  std::span<const unsigned char> body;  // a complete Brotli stream; shared by identical files
  std::size_t size = 0;                 // bytes once decompressed
  std::string_view script_hash;         // "'sha256-<base64>'" for a script, else empty
};

// The generated table, sorted by key in byte order (scripts/embed-assets.mjs builds it).
using AssetTable = std::span<const Asset>;

// The asset stored under `path` exactly; the root "/" is the window's page ("index.html").
// Null when there is none.
const Asset* find_asset(AssetTable table, std::string_view path, std::string_view page);

// The asset's original bytes.
Result<std::string> decompress(const Asset& asset);

// The Content-Type of a file by its extension; text types name their UTF-8 charset.
std::string_view content_type(std::string_view path);

}  // namespace vellacor::config
