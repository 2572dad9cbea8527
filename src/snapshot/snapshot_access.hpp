#pragma once

#include "storage/access_lock.hpp"

namespace vellacor::snapshot {

// Serialises the reads and writes of the legacy snapshot file. Separate from the storage
// lock, so a snapshot command never waits for workspace, attachment or session work.
class SnapshotAccess : public storage::AccessLock {};

}  // namespace vellacor::snapshot
