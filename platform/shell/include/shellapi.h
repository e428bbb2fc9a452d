#pragma once

// Files dropped on a window: WM_DROPFILES with an HDROP (a DROPFILES block, userdropfiles.h).

#include "userdropfiles.h"
#include "winuser.h"

// With index 0xFFFFFFFF: the number of files. With a null buffer: the length of the name
// (without its zero). Otherwise copies at most size - 1 characters and a zero; returns the
// number copied.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
// The drop point in the receiving window's client coordinates; TRUE for the client area.
BOOL DragQueryPoint(HDROP drop, POINT* pt);
// Frees the block handed with WM_DROPFILES.
void DragFinish(HDROP drop);
// Sets or clears WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND hwnd, BOOL accept);
