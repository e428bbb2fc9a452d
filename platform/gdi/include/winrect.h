#pragma once

// Rectangle and point helpers with Windows' rules: right and bottom edges are exclusive, a
// rectangle whose right <= left or bottom <= top is empty.

#include "wintypes.h"

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* dest, const RECT* src);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
// FALSE and an empty result when the two do not overlap.
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
// The smallest rectangle holding both; empty inputs are ignored.
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
// a without b, when b takes a whole side off a; otherwise a unchanged. FALSE for an empty result.
BOOL SubtractRect(RECT* dest, const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
