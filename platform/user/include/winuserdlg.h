#pragma once

// Dialogs from templates built in code, the dialog manager and message boxes.
// Included from winuser.h.
