#pragma once

// Menus and accelerator tables.
// Included from winuser.h.
