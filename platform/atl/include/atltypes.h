/*
 * Adds constructors, operators and helpers to the plain Win32 structures by inheritance, without
 * adding any data. Objects can therefore be passed where the API wants the structure, and a CRect
 * can present its corners as CPoint references. Arithmetic is plain int with no overflow check.
 * Rectangles follow the Win32 rule that right and bottom lie just outside, and they are not put in
 * order unless NormalizeRect is called.
 */
#pragma once

// WTL's point, size and rectangle classes: thin value types over POINT, SIZE and RECT.

#include "winuser.h"

#include <utility>

class CSize;
class CRect;

// Must stay free of fields and virtual functions: CRect reinterprets pairs of its own members as
// this class.
class CPoint : public POINT {
public:
    CPoint()
        : POINT { 0, 0 }
    {
    }
    CPoint(int x, int y)
        : POINT { x, y }
    {
    }
    CPoint(POINT p)
        : POINT(p)
    {
    }
    CPoint(SIZE s)
        : POINT { s.cx, s.cy }
    {
    }
    // Each half is read as a signed 16-bit number, as mouse messages need when a point lies left
    // of or above the origin: 0x0005FFFE gives x = -2, y = 5.
    explicit CPoint(LPARAM packed)
        : POINT { GET_X_LPARAM(packed), GET_Y_LPARAM(packed) }
    {
    }

    void Offset(int dx, int dy) { x += dx, y += dy; }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void SetPoint(int nx, int ny) { x = nx, y = ny; }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    CPoint& operator+=(POINT p)
    {
        Offset(p);
        return *this;
    }
    CPoint& operator-=(POINT p)
    {
        // p is a copy, so subtracting a point from itself still gives 0, 0.
        Offset(-p.x, -p.y);
        return *this;
    }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(POINT p) const { return CPoint(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
};

class CSize : public SIZE {
public:
    CSize()
        : SIZE { 0, 0 }
    {
    }
    CSize(int cx, int cy)
        : SIZE { cx, cy }
    {
    }
    CSize(SIZE s)
        : SIZE(s)
    {
    }
    CSize(POINT p)
        : SIZE { p.x, p.y }
    {
    }
    // The SHORT casts keep the sign: a low word of 0xFFF6 becomes -10, not 65526.
    explicit CSize(DWORD packed)
        : SIZE { static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed)) }
    {
    }

    void SetSize(int ncx, int ncy) { cx = ncx, cy = ncy; }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize& operator+=(SIZE s)
    {
        cx += s.cx, cy += s.cy;
        return *this;
    }
    CSize& operator-=(SIZE s)
    {
        cx -= s.cx, cy -= s.cy;
        return *this;
    }
};

class CRect : public RECT {
public:
    CRect()
        : RECT { 0, 0, 0, 0 }
    {
    }
    CRect(int l, int t, int r, int b)
        : RECT { l, t, r, b }
    {
    }
    CRect(const RECT& r)
        : RECT(r)
    {
    }
    // Reads through the pointer at once, so r must not be null.
    CRect(const RECT* r)
        : RECT(*r)
    {
    }
    CRect(POINT p, SIZE s)
        : RECT { p.x, p.y, p.x + s.cx, p.y + s.cy }
    {
    }
    // The corners are taken as given; swapped ones yield a negative width or height.
    CRect(POINT topLeft, POINT bottomRight)
        : RECT { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y }
    {
    }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Works because left and top lie in memory like x and y, and right and bottom do the same. The
    // result is a reference, so changing it moves that corner and resizes the rectangle.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Division rounds toward zero: edges 0 and 5 give 2, and edges -3 and 0 give -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    bool IsRectEmpty() const { return ::IsRectEmpty(this) != FALSE; }
    // Stricter than IsRectEmpty: 5, 5, 5, 5 is empty but not null.
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The left and top edges are inside, the right and bottom edges outside: with left 0 and right
    // 10, x = 9 is in and x = 10 is not.
    bool PtInRect(POINT p) const { return ::PtInRect(this, p) != FALSE; }
    bool EqualRect(const RECT* r) const { return ::EqualRect(this, r) != FALSE; }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* r) { *static_cast<RECT*>(this) = *r; }
    // Moves both opposite edges, so the width grows by twice dx. The form with four values moves
    // each edge by its own amount.
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(SIZE s) { DeflateRect(s.cx, s.cy); }
    void DeflateRect(int l, int t, int r, int b) { left += l, top += t, right -= r, bottom -= b; }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // The right edge must be set first, while left still gives the old width. Moving 10..30 to x =
    // 5 gives right = 25, then left = 5; the other order would leave right at 30.
    void MoveToX(int x) { right = x + Width(), left = x; }
    void MoveToY(int y) { bottom = y + Height(), top = y; }
    void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // False means that the two don't overlap, and this rectangle is then set to empty.
    bool IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b) != FALSE; }
    // Gives the smallest rectangle around both; an empty one is ignored, so it doesn't stretch the
    // result to its position.
    bool UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b) != FALSE; }
    // The result has to be a rectangle, so b is cut off only where it spans a in full width or
    // height; otherwise a comes back whole.
    bool SubtractRect(const RECT* a, const RECT* b) { return ::SubtractRect(this, a, b) != FALSE; }

    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    // Adding a point moves the rectangle and keeps its size, unlike |=, which can enlarge it.
    CRect& operator+=(POINT p)
    {
        OffsetRect(p);
        return *this;
    }
    CRect& operator-=(POINT p)
    {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    CRect operator+(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect& operator&=(const RECT& r)
    {
        ::IntersectRect(this, this, &r);
        return *this;
    }
    CRect& operator|=(const RECT& r)
    {
        ::UnionRect(this, this, &r);
        return *this;
    }
    // Edges 0..10 and 5..20 give 5..10; without an overlap the result is all zeros.
    CRect operator&(const RECT& r) const
    {
        CRect out;
        ::IntersectRect(&out, this, &r);
        return out;
    }
    CRect operator|(const RECT& r) const
    {
        CRect out;
        ::UnionRect(&out, this, &r);
        return out;
    }
};
