#pragma once

// The input method context: the composition the display backend's text editing delivers.

#include "wintypes.h"

constexpr LONG IMM_ERROR_NODATA = -1;
constexpr LONG IMM_ERROR_GENERAL = -2;
constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr DWORD GCS_CURSORPOS = 0x0080;
constexpr DWORD GCS_RESULTSTR = 0x0800;

HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC imc);
// Bytes copied (or needed when `bytes` is 0); GCS_CURSORPOS returns the cursor position.
LONG ImmGetCompositionStringW(HIMC imc, DWORD index, void* buffer, DWORD bytes);
