#pragma once

#include <string>
#include <vector>

#include "config/asset_table.hpp"
#include "config/backend_config.hpp"
#include "config/window_definition.hpp"

namespace vellacor {

// The program's configuration, built once at start: its windows, its stored pages and the
// content security policy they are served with, which admits the configured backend.
struct Configuration {
  std::vector<config::WindowDefinition> windows;
  config::AssetTable assets;
  std::string page_policy;
};

// Builds the configuration on a thread of its own with an 8 MiB stack and waits for it.
// Ends the process when the thread cannot be created ("unable to create thread with 8MiB
// stack") or the building fails (status 101).
Configuration build_configuration(config::AssetTable assets,
                                  const config::BackendConfig& backend = {});

}  // namespace vellacor
