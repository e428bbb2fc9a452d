#pragma once

// The "Edit" control: ES_* styles, EM_* messages and EN_* notifications.
// Included from winuser.h.
