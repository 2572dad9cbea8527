#pragma once

#include "storage/access_lock.hpp"

namespace vellacor::storage {

// Serialises all work on the workspace file, the attachment files and the stored session:
// whoever takes it holds it from the first check of a stored file to the end of its
// replacement. Created once at start-up and kept for the life of the process.
class StorageAccess : public AccessLock {};

}  // namespace vellacor::storage
