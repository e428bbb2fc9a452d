#include "CZPLeadBitmap.h"

// Animation playback comes with its own work; until then it does not start.

int CZPLeadBitmap::StartAnimation(HWND, UINT, WPARAM, int) { return -1; }
void CZPLeadBitmap::StopAnimation(int) {}
