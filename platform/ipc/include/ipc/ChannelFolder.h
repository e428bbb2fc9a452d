#pragma once

#include "wintypes.h"

#include <filesystem>

namespace glimmora::ipc {

// The per-user folder that holds the window channel's sockets:
// $XDG_RUNTIME_DIR/glimmora, or ${TMPDIR:-/tmp}/glimmora-<uid> without a runtime folder.
// It is created with mode 0700 and refused (ERROR_ACCESS_DENIED) unless it is a real
// folder (no symbolic link) owned by this user with no group or world access.
DWORD OpenChannelFolder(std::filesystem::path& folder);

// The same test for a folder that already exists.
DWORD CheckChannelFolder(const std::filesystem::path& folder);

} // namespace glimmora::ipc
