#pragma once

#include "app/configuration.hpp"
#include "shell/shell.hpp"

namespace vellacor {

// Serves the stored front end: a page with the configuration's content security policy,
// every other file as it is. Only the requested file is decompressed. The configuration
// must outlive the answer.
shell::PageFiles page_files(const Configuration& configuration);

}  // namespace vellacor
