#pragma once

namespace viewer {

// The viewer's window and start-up state under HKEY_CURRENT_USER (placement, the first-run
// question, the login dialog's last choices, the drive notices).
inline constexpr char16_t kEnvironKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Environ";

} // namespace viewer
