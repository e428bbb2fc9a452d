/*
 * Implements rectangle arithmetic on half-open RECTs, where right and bottom lie just outside. A
 * null pointer gives FALSE, except in IsRectEmpty, which counts null as empty. The functions that
 * combine two rectangles work out their result before storing it, so dest may be one of the
 * inputs.
 */
#include "winrect.h"

#include <algorithm>

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = { left, top, right, bottom };
    return TRUE;
}

BOOL SetRectEmpty(RECT* rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(RECT* dest, const RECT* src)
{
    if (!dest || !src)
        return FALSE;
    *dest = *src;
    return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    // The larger left and top with the smaller right and bottom give the overlap. Rectangles that
    // merely touch, such as x 0 to 5 and 5 to 9, give left 5 and right 5, which is empty.
    RECT r { std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
        std::min(a->bottom, b->bottom) };
    if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&r)) {
        *dest = {};
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    bool emptyA = IsRectEmpty(a);
    bool emptyB = IsRectEmpty(b);
    if (emptyA && emptyB) {
        *dest = {};
        return FALSE;
    }
    // An empty input must not stretch the union, even when its coordinates lie far away.
    if (emptyA) {
        *dest = *b;
        return TRUE;
    }
    if (emptyB) {
        *dest = *a;
        return TRUE;
    }
    *dest = { std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
        std::max(a->bottom, b->bottom) };
    return TRUE;
}

BOOL SubtractRect(RECT* dest, const RECT* a, const RECT* b)
{
    if (!dest || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT cut;
    // The result has to stay one rectangle, so a is trimmed when the cut spans its full width or
    // height and reaches an edge. Taking x 0 to 10, y 0 to 4 from a 10 by 10 square leaves y 4 to
    // 10; a hole in the middle leaves the square whole.
    if (IntersectRect(&cut, a, b)) {
        bool fullWidth = cut.left == a->left && cut.right == a->right;
        bool fullHeight = cut.top == a->top && cut.bottom == a->bottom;
        if (fullWidth && fullHeight)
            r = {};
        else if (fullWidth && cut.top == a->top)
            r.top = cut.bottom;
        else if (fullWidth && cut.bottom == a->bottom)
            r.bottom = cut.top;
        else if (fullHeight && cut.left == a->left)
            r.left = cut.right;
        else if (fullHeight && cut.right == a->right)
            r.right = cut.left;
    }
    *dest = r;
    return !IsRectEmpty(&r);
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
