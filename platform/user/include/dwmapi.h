#pragma once

// The desktop's composition: whether it blends layered windows' own transparency with what lies
// below them. Where it does not, a half-transparent layered window (a drop shadow) cannot be
// shown as such.

#include "wintypes.h"

// S_OK with *enabled TRUE or FALSE; E_INVALIDARG without a place for the answer.
HRESULT DwmIsCompositionEnabled(BOOL* enabled);
