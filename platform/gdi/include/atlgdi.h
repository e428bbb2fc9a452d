/*
 * Wraps each GDI handle in a small class whose methods mostly pass that handle straight to the
 * Win32 function of the same name. The usual path is to create an object, select it into a device
 * context, draw, select the previous object back and only then let the new one be deleted. The
 * Select methods therefore return what was selected before, and callers must keep it. Results are
 * the raw Win32 ones, so failure shows as a null handle, FALSE or an error code and not as an
 * exception. CMemoryDC runs the whole sequence for a bitmap between its constructor and its
 * destructor.
 */
#pragma once

// WTL's GDI wrappers: CDC/CDCHandle, CMemoryDC, CPen, CBrush, CFont, CBitmap, CRgn. The managed
// forms delete their object in the destructor; the handle forms never do. Paint, client and
// window DCs come with the window system.

#include "wingdi.h"

#include <string>

namespace WTL {

// Managed is a compile-time switch that matters only in the destructor and in Attach; the other
// methods behave alike in both forms. CBrushT, CFontT, CBitmapT and CRgnT repeat this shape, so a
// change to the ownership rules here has to be made there too.
template <bool Managed> class CPenT {
public:
    // Not explicit, so a raw HPEN converts to a wrapper by itself. In the managed form that takes
    // ownership: a pen that something else will delete belongs in a CPenHandle.
    CPenT(HPEN pen = nullptr)
        : m_hPen(pen)
    {
    }
    ~CPenT()
    {
        if (Managed && m_hPen)
            DeleteObject();
    }
    // Copying is off for both forms, because two managed wrappers holding one pen would each
    // delete it. Hand a pen over with a.Attach(b.Detach()).
    CPenT(const CPenT&) = delete;
    CPenT& operator=(const CPenT&) = delete;
    CPenT& operator=(HPEN pen)
    {
        Attach(pen);
        return *this;
    }
    void Attach(HPEN pen)
    {
        // The comparison with the incoming handle keeps a repeated Attach of the same pen from
        // deleting the very pen about to be stored. Attaching nullptr to a managed wrapper deletes
        // the held pen and leaves the wrapper empty.
        if (Managed && m_hPen && m_hPen != pen)
            ::DeleteObject(m_hPen);
        m_hPen = pen;
    }
    // Gives up the pen without deleting it. The destructor then finds a null handle and does
    // nothing, so deleting the pen becomes the caller's job.
    HPEN Detach()
    {
        HPEN pen = m_hPen;
        m_hPen = nullptr;
        return pen;
    }
    // Lends the handle, so a wrapper can be passed wherever an HPEN is expected. Ownership stays
    // here, and the value is good only while the wrapper still holds the pen.
    operator HPEN() const { return m_hPen; }
    bool IsNull() const { return m_hPen == nullptr; }
    // The new handle is stored over the old one without deleting it, so the wrapper should be
    // empty first; call DeleteObject or Detach before creating again. The same holds for the other
    // Create methods in these classes. If creation fails the member becomes null, and IsNull
    // reports it.
    HPEN CreatePen(int style, int width, COLORREF color) { return m_hPen = ::CreatePen(style, width, color); }
    HPEN CreatePenIndirect(const LOGPEN* pen) { return m_hPen = ::CreatePenIndirect(pen); }
    // Deletes whatever the form, so an explicit call through a CPenHandle destroys the pen too.
    // The handle is cleared only on success; after a failure the wrapper still holds it and the
    // call can be repeated. Select the pen out of any DC beforehand.
    BOOL DeleteObject()
    {
        BOOL ok = ::DeleteObject(m_hPen);
        if (ok)
            m_hPen = nullptr;
        return ok;
    }
    int GetLogPen(LOGPEN* pen) const { return ::GetObjectW(m_hPen, sizeof(LOGPEN), pen); }

    HPEN m_hPen;
};
using CPen = CPenT<true>;
using CPenHandle = CPenT<false>;

template <bool Managed> class CBrushT {
public:
    CBrushT(HBRUSH brush = nullptr)
        : m_hBrush(brush)
    {
    }
    ~CBrushT()
    {
        if (Managed && m_hBrush)
            DeleteObject();
    }
    CBrushT(const CBrushT&) = delete;
    CBrushT& operator=(const CBrushT&) = delete;
    CBrushT& operator=(HBRUSH brush)
    {
        Attach(brush);
        return *this;
    }
    void Attach(HBRUSH brush)
    {
        // Same rule as for pens: a managed wrapper deletes the brush it is replacing, unless the
        // incoming handle is that same brush.
        if (Managed && m_hBrush && m_hBrush != brush)
            ::DeleteObject(m_hBrush);
        m_hBrush = brush;
    }
    HBRUSH Detach()
    {
        HBRUSH brush = m_hBrush;
        m_hBrush = nullptr;
        return brush;
    }
    operator HBRUSH() const { return m_hBrush; }
    bool IsNull() const { return m_hBrush == nullptr; }
    HBRUSH CreateSolidBrush(COLORREF color) { return m_hBrush = ::CreateSolidBrush(color); }
    HBRUSH CreateHatchBrush(int index, COLORREF color) { return m_hBrush = ::CreateHatchBrush(index, color); }
    // The wrapper keeps only the brush handle, so deleting the brush does nothing to the bitmap,
    // which remains the caller's to delete.
    HBRUSH CreatePatternBrush(HBITMAP bitmap) { return m_hBrush = ::CreatePatternBrush(bitmap); }
    HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) { return m_hBrush = ::CreateBrushIndirect(brush); }
    BOOL DeleteObject()
    {
        BOOL ok = ::DeleteObject(m_hBrush);
        if (ok)
            m_hBrush = nullptr;
        return ok;
    }
    int GetLogBrush(LOGBRUSH* brush) const { return ::GetObjectW(m_hBrush, sizeof(LOGBRUSH), brush); }

    HBRUSH m_hBrush;
};
using CBrush = CBrushT<true>;
using CBrushHandle = CBrushT<false>;

template <bool Managed> class CFontT {
public:
    CFontT(HFONT font = nullptr)
        : m_hFont(font)
    {
    }
    ~CFontT()
    {
        if (Managed && m_hFont)
            DeleteObject();
    }
    CFontT(const CFontT&) = delete;
    CFontT& operator=(const CFontT&) = delete;
    CFontT& operator=(HFONT font)
    {
        Attach(font);
        return *this;
    }
    void Attach(HFONT font)
    {
        if (Managed && m_hFont && m_hFont != font)
            ::DeleteObject(m_hFont);
        m_hFont = font;
    }
    HFONT Detach()
    {
        HFONT font = m_hFont;
        m_hFont = nullptr;
        return font;
    }
    // Selecting a font through this conversion does not tie the two lifetimes together: the CFont
    // has to outlive its selection in the DC.
    operator HFONT() const { return m_hFont; }
    bool IsNull() const { return m_hFont == nullptr; }
    HFONT CreateFontIndirect(const LOGFONTW* font) { return m_hFont = ::CreateFontIndirectW(font); }
    HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
        BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
        LPCWSTR face)
    {
        return m_hFont = ::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                   charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face);
    }
    // Size in tenths of a point, at the DC's (or the screen's) 96 dpi.
    HFONT CreatePointFont(int pointSize, LPCWSTR face, HDC hdc = nullptr, bool bold = false, bool italic = false)
    {
        LOGFONTW lf {};
        lf.lfCharSet = DEFAULT_CHARSET;
        // Holds tenths of a point for the moment, not a real font height; CreatePointFontIndirect
        // turns it into pixels.
        lf.lfHeight = pointSize;
        // Copies at most LF_FACESIZE - 1 characters. The structure starts zeroed, so the last
        // element stays as the terminator even when a longer name is cut. A null face leaves the
        // name empty, and the font mapper then picks by the other fields.
        for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
            lf.lfFaceName[i] = face[i];
        if (bold)
            lf.lfWeight = FW_BOLD;
        if (italic)
            lf.lfItalic = 1;
        return CreatePointFontIndirect(&lf, hdc);
    }
    // Expects lfHeight as a positive size in tenths of a point, unlike CreateFontIndirect, which
    // takes logical units. The conversion works on a local copy, so the caller's structure is
    // unchanged and can be used again for another DC.
    HFONT CreatePointFontIndirect(const LOGFONTW* font, HDC hdc = nullptr)
    {
        LOGFONTW lf = *font;
        int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
        // An inch has 72 points, so 720 tenths. A 9 point font passes 90, and at 96 dpi 90 * 96 /
        // 720 = 12, stored as -12; 100 gives 13.33, which MulDiv rounds to 13. The minus sign asks
        // for character height; a positive value would mean cell height, which includes internal
        // leading.
        lf.lfHeight = -MulDiv(font->lfHeight, dpi, 720);
        return CreateFontIndirect(&lf);
    }
    BOOL DeleteObject()
    {
        BOOL ok = ::DeleteObject(m_hFont);
        if (ok)
            m_hFont = nullptr;
        return ok;
    }
    int GetLogFont(LOGFONTW* font) const { return ::GetObjectW(m_hFont, sizeof(LOGFONTW), font); }
    // True only if the whole structure was filled in, whereas the pointer overload returns the raw
    // byte count.
    bool GetLogFont(LOGFONTW& font) const { return GetLogFont(&font) == sizeof(LOGFONTW); }

    HFONT m_hFont;
};
using CFont = CFontT<true>;
using CFontHandle = CFontT<false>;

template <bool Managed> class CBitmapT {
public:
    CBitmapT(HBITMAP bitmap = nullptr)
        : m_hBitmap(bitmap)
    {
    }
    ~CBitmapT()
    {
        if (Managed && m_hBitmap)
            DeleteObject();
    }
    CBitmapT(const CBitmapT&) = delete;
    CBitmapT& operator=(const CBitmapT&) = delete;
    CBitmapT& operator=(HBITMAP bitmap)
    {
        Attach(bitmap);
        return *this;
    }
    void Attach(HBITMAP bitmap)
    {
        if (Managed && m_hBitmap && m_hBitmap != bitmap)
            ::DeleteObject(m_hBitmap);
        m_hBitmap = bitmap;
    }
    HBITMAP Detach()
    {
        HBITMAP bitmap = m_hBitmap;
        m_hBitmap = nullptr;
        return bitmap;
    }
    operator HBITMAP() const { return m_hBitmap; }
    bool IsNull() const { return m_hBitmap == nullptr; }
    HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
    {
        return m_hBitmap = ::CreateCompatibleBitmap(hdc, width, height);
    }
    HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data)
    {
        return m_hBitmap = ::CreateBitmap(width, height, planes, bits, data);
    }
    // The address returned through bits points into the bitmap's own pixels. It stops being valid
    // once the bitmap is deleted, which for a managed wrapper includes its destructor and an
    // Attach of another bitmap.
    HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
    {
        return m_hBitmap = ::CreateDIBSection(hdc, info, usage, bits, section, offset);
    }
    BOOL DeleteObject()
    {
        BOOL ok = ::DeleteObject(m_hBitmap);
        if (ok)
            m_hBitmap = nullptr;
        return ok;
    }
    int GetBitmap(BITMAP* bitmap) const { return ::GetObjectW(m_hBitmap, sizeof(BITMAP), bitmap); }
    // Asks GDI for the size each time instead of caching it, so it also works for attached
    // bitmaps. On failure it returns false and leaves size as it was.
    bool GetSize(SIZE& size) const
    {
        BITMAP bm {};
        if (!GetBitmap(&bm))
            return false;
        size = { bm.bmWidth, bm.bmHeight };
        return true;
    }

    HBITMAP m_hBitmap;
};
using CBitmap = CBitmapT<true>;
using CBitmapHandle = CBitmapT<false>;

template <bool Managed> class CRgnT {
public:
    CRgnT(HRGN region = nullptr)
        : m_hRgn(region)
    {
    }
    ~CRgnT()
    {
        if (Managed && m_hRgn)
            DeleteObject();
    }
    CRgnT(const CRgnT&) = delete;
    CRgnT& operator=(const CRgnT&) = delete;
    CRgnT& operator=(HRGN region)
    {
        Attach(region);
        return *this;
    }
    void Attach(HRGN region)
    {
        if (Managed && m_hRgn && m_hRgn != region)
            ::DeleteObject(m_hRgn);
        m_hRgn = region;
    }
    HRGN Detach()
    {
        HRGN region = m_hRgn;
        m_hRgn = nullptr;
        return region;
    }
    operator HRGN() const { return m_hRgn; }
    bool IsNull() const { return m_hRgn == nullptr; }
    HRGN CreateRectRgn(int l, int t, int r, int b) { return m_hRgn = ::CreateRectRgn(l, t, r, b); }
    HRGN CreateRectRgnIndirect(const RECT* rect) { return m_hRgn = ::CreateRectRgnIndirect(rect); }
    HRGN CreateEllipticRgn(int l, int t, int r, int b) { return m_hRgn = ::CreateEllipticRgn(l, t, r, b); }
    HRGN CreateEllipticRgnIndirect(const RECT* rect) { return m_hRgn = ::CreateEllipticRgnIndirect(rect); }
    HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
    {
        return m_hRgn = ::CreateRoundRectRgn(l, t, r, b, w, h);
    }
    HRGN CreatePolygonRgn(const POINT* points, int count, int mode)
    {
        return m_hRgn = ::CreatePolygonRgn(points, count, mode);
    }
    // count is the size of data in bytes, not the number of rectangles. It matches what
    // GetRegionData returns, so a region can be saved and rebuilt with the pair.
    HRGN CreateFromData(const XFORM* xform, int count, const RGNDATA* data)
    {
        return m_hRgn = ::ExtCreateRegion(xform, static_cast<DWORD>(count), data);
    }
    BOOL DeleteObject()
    {
        BOOL ok = ::DeleteObject(m_hRgn);
        if (ok)
            m_hRgn = nullptr;
        return ok;
    }
    // Reshapes the region already held, keeping the same handle, so one must have been created
    // first.
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(m_hRgn, l, t, r, b); }
    // Writes the result into the region this wrapper already holds; CombineRgn does not create
    // one. Start with something like CreateRectRgn(0, 0, 0, 0) if the old shape does not matter.
    // The return value is the kind of region produced, with ERROR for failure, so an empty result
    // (NULLREGION) is not an error.
    int CombineRgn(HRGN a, HRGN b, int mode) { return ::CombineRgn(m_hRgn, a, b, mode); }
    // Combines in place: the held region is both first source and destination. With RGN_DIFF that
    // means this region minus other, not the reverse.
    int CombineRgn(HRGN other, int mode) { return ::CombineRgn(m_hRgn, m_hRgn, other, mode); }
    int CopyRgn(HRGN src) { return ::CombineRgn(m_hRgn, src, nullptr, RGN_COPY); }
    BOOL EqualRgn(HRGN other) const { return ::EqualRgn(m_hRgn, other); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(m_hRgn, dx, dy); }
    int GetRgnBox(RECT* rect) const { return ::GetRgnBox(m_hRgn, rect); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(m_hRgn, x, y); }
    BOOL PtInRegion(POINT p) const { return ::PtInRegion(m_hRgn, p.x, p.y); }
    BOOL RectInRegion(const RECT* rect) const { return ::RectInRegion(m_hRgn, rect); }
    // Call with a null buffer and a count of 0 to learn the size in bytes, then again with a
    // buffer that large. The arguments are in the opposite order to the Win32 function.
    int GetRegionData(RGNDATA* data, int count) const
    {
        return static_cast<int>(::GetRegionData(m_hRgn, static_cast<DWORD>(count), data));
    }

    HRGN m_hRgn;
};
using CRgn = CRgnT<true>;
using CRgnHandle = CRgnT<false>;

// Follows the ownership pattern of the object wrappers, but releases with DeleteDC. That suits
// only DCs that were created, such as memory DCs; one borrowed from a window or a paint cycle is
// released differently and belongs in a CDCHandle.
template <bool Managed> class CDCT {
public:
    CDCT(HDC hdc = nullptr)
        : m_hDC(hdc)
    {
    }
    ~CDCT()
    {
        if (Managed && m_hDC)
            ::DeleteDC(Detach());
    }
    CDCT(const CDCT&) = delete;
    CDCT& operator=(const CDCT&) = delete;
    CDCT& operator=(HDC hdc)
    {
        Attach(hdc);
        return *this;
    }
    void Attach(HDC hdc)
    {
        if (Managed && m_hDC && m_hDC != hdc)
            ::DeleteDC(m_hDC);
        m_hDC = hdc;
    }
    HDC Detach()
    {
        HDC hdc = m_hDC;
        m_hDC = nullptr;
        return hdc;
    }
    operator HDC() const { return m_hDC; }
    bool IsNull() const { return m_hDC == nullptr; }

    // A new memory DC starts with a one by one monochrome bitmap selected, so a real bitmap has to
    // be selected before drawing shows anything. As with the other Create methods, the DC held
    // before is overwritten, not deleted.
    HDC CreateCompatibleDC(HDC hdc = nullptr) { return m_hDC = ::CreateCompatibleDC(hdc); }
    BOOL DeleteDC()
    {
        if (!m_hDC)
            return FALSE;
        BOOL ok = ::DeleteDC(m_hDC);
        if (ok)
            m_hDC = nullptr;
        return ok;
    }
    int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the value SaveDC returned, or a negative number counted back from the newest state: -1
    // restores the latest save. States saved after the restored one are discarded.
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    // Returns the pen that was selected before. Keep it and select it back before deleting the new
    // one, since a GDI object must not be deleted while a DC is using it. SelectBrush, SelectFont
    // and SelectBitmap work the same way.
    HPEN SelectPen(HPEN pen) { return static_cast<HPEN>(::SelectObject(m_hDC, pen)); }
    HBRUSH SelectBrush(HBRUSH brush) { return static_cast<HBRUSH>(::SelectObject(m_hDC, brush)); }
    HFONT SelectFont(HFONT font) { return static_cast<HFONT>(::SelectObject(m_hDC, font)); }
    HBITMAP SelectBitmap(HBITMAP bitmap) { return static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap)); }
    // For a region SelectObject returns a region kind instead of the previous object, hence the
    // conversion to int. There is no old handle to put back.
    int SelectRgn(HRGN region) { return static_cast<int>(reinterpret_cast<intptr_t>(::SelectObject(m_hDC, region))); }
    HGDIOBJ SelectStockObject(int index) { return ::SelectObject(m_hDC, ::GetStockObject(index)); }
    // The cast trusts the index to name a pen. With a brush index the call would select a brush
    // and return the previous brush typed as an HPEN.
    HPEN SelectStockPen(int index) { return static_cast<HPEN>(SelectStockObject(index)); }
    HBRUSH SelectStockBrush(int index) { return static_cast<HBRUSH>(SelectStockObject(index)); }
    HFONT SelectStockFont(int index) { return static_cast<HFONT>(SelectStockObject(index)); }
    HPEN GetCurrentPen() const { return static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)); }
    HBRUSH GetCurrentBrush() const { return static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
    HFONT GetCurrentFont() const { return static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)); }
    HBITMAP GetCurrentBitmap() const { return static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)); }

    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    // Takes effect in drawing only while the stock DC_BRUSH is selected, as SetDCPenColor does for
    // DC_PEN.
    COLORREF SetDCBrushColor(COLORREF c) { return ::SetDCBrushColor(m_hDC, c); }
    COLORREF SetDCPenColor(COLORREF c) { return ::SetDCPenColor(m_hDC, c); }

    BOOL SetViewportOrg(int x, int y, POINT* old = nullptr) { return ::SetViewportOrgEx(m_hDC, x, y, old); }
    BOOL SetViewportOrg(POINT p, POINT* old = nullptr) { return SetViewportOrg(p.x, p.y, old); }
    BOOL OffsetViewportOrg(int dx, int dy, POINT* old = nullptr) { return ::OffsetViewportOrgEx(m_hDC, dx, dy, old); }
    BOOL GetViewportOrg(POINT* p) const { return ::GetViewportOrgEx(m_hDC, p); }
    BOOL SetWindowOrg(int x, int y, POINT* old = nullptr) { return ::SetWindowOrgEx(m_hDC, x, y, old); }
    BOOL GetWindowOrg(POINT* p) const { return ::GetWindowOrgEx(m_hDC, p); }
    BOOL SetBrushOrg(int x, int y, POINT* old = nullptr) { return ::SetBrushOrgEx(m_hDC, x, y, old); }
    // Converts the points in place, overwriting the caller's array.
    BOOL LPtoDP(POINT* points, int count = 1) const { return ::LPtoDP(m_hDC, points, count); }
    BOOL DPtoLP(POINT* points, int count = 1) const { return ::DPtoLP(m_hDC, points, count); }

    // The region is read in device units, while IntersectClipRect and ExcludeClipRect take logical
    // ones. The two differ as soon as the origin is moved: in a CMemoryDC whose paint rectangle
    // starts at x = 100, logical 100 is device 0. Passing a null region removes the clipping.
    int SelectClipRgn(HRGN region) { return ::SelectClipRgn(m_hDC, region); }
    int SelectClipRgn(HRGN region, int mode) { return ::ExtSelectClipRgn(m_hDC, region, mode); }
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(const RECT* rect)
    {
        return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(const RECT* rect) { return ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom); }
    int GetClipBox(RECT* rect) const { return ::GetClipBox(m_hDC, rect); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL RectVisible(const RECT* rect) const { return ::RectVisible(m_hDC, rect); }

    BOOL MoveTo(int x, int y, POINT* old = nullptr) { return ::MoveToEx(m_hDC, x, y, old); }
    BOOL MoveTo(POINT p, POINT* old = nullptr) { return MoveTo(p.x, p.y, old); }
    // Draws up to the end point but leaves that pixel out, then makes it the current position.
    // Chained calls therefore join without drawing a pixel twice.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count); }
    BOOL Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }
    BOOL PolyBezier(const POINT* points, int count) { return ::PolyBezier(m_hDC, points, static_cast<DWORD>(count)); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    BOOL RoundRect(const RECT* rect, POINT p)
    {
        return RoundRect(rect->left, rect->top, rect->right, rect->bottom, p.x, p.y);
    }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(const RECT* rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2);
    }
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
    {
        return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2);
    }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

    int FillRect(const RECT* rect, HBRUSH brush) { return ::FillRect(m_hDC, rect, brush); }
    // Takes a system colour index such as COLOR_WINDOW. Win32 accepts these in place of a brush as
    // index + 1, so that index 0 does not look like a null handle: COLOR_WINDOW is 5 and is passed
    // as 6. The addition is done here, so callers pass the plain index.
    int FillRect(const RECT* rect, int colorIndex)
    {
        return ::FillRect(m_hDC, rect, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(colorIndex + 1)));
    }
    int FrameRect(const RECT* rect, HBRUSH brush) { return ::FrameRect(m_hDC, rect, brush); }
    BOOL InvertRect(const RECT* rect) { return ::InvertRect(m_hDC, rect); }
    BOOL DrawFocusRect(const RECT* rect) { return ::DrawFocusRect(m_hDC, rect); }
    BOOL DrawEdge(RECT* rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
    BOOL DrawFrameControl(RECT* rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }
    BOOL FillRgn(HRGN region, HBRUSH brush) { return ::FillRgn(m_hDC, region, brush); }
    BOOL FrameRgn(HRGN region, HBRUSH brush, int w, int h) { return ::FrameRgn(m_hDC, region, brush, w, h); }
    BOOL PaintRgn(HRGN region) { return ::PaintRgn(m_hDC, region); }
    BOOL InvertRgn(HRGN region) { return ::InvertRgn(m_hDC, region); }
    // Fills with a colour through an opaque empty text run, restoring the background colour.
    void FillSolidRect(const RECT* rect, COLORREF color)
    {
        COLORREF old = ::SetBkColor(m_hDC, color);
        ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
        ::SetBkColor(m_hDC, old);
    }
    // Takes width and height, unlike the RECT overload's edges: (10, 20, 30, 5) fills from (10,
    // 20) up to but not including (40, 25).
    void FillSolidRect(int x, int y, int w, int h, COLORREF color)
    {
        RECT r { x, y, x + w, y + h };
        FillSolidRect(&r, color);
    }
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight)
    {
        Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
    }
    void Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight)
    {
        // The top and left strips stop one pixel short, leaving the top right and bottom left
        // corners to the bottomRight colour.
        FillSolidRect(x, y, w - 1, 1, topLeft);
        FillSolidRect(x, y, 1, h - 1, topLeft);
        // The width of -1 makes a rectangle that runs backwards from the outer edge. With x = 10
        // and w = 20 it spans 30 to 29, which is column 29, the last one inside the frame. The
        // bottom strip does the same with its height.
        FillSolidRect(x + w, y, -1, h, bottomRight);
        FillSolidRect(x, y + h, w, -1, bottomRight);
    }
    // meshCount counts the entries of mesh, not the vertices. Each entry is a GRADIENT_RECT or a
    // GRADIENT_TRIANGLE depending on mode, and its indices must lie within the vertices array.
    BOOL GradientFill(TRIVERTEX* vertices, int count, void* mesh, int meshCount, DWORD mode)
    {
        return ::GradientFill(m_hDC, vertices, static_cast<ULONG>(count), mesh, static_cast<ULONG>(meshCount), mode);
    }

    BOOL BitBlt(int x, int y, int w, int h, HDC src, int xSrc, int ySrc, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, w, h, src, xSrc, ySrc, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, src, xSrc, ySrc, wSrc, hSrc, rop);
    }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    // With AC_SRC_ALPHA in the blend function the source pixels must already be premultiplied by
    // their alpha.
    BOOL AlphaBlend(int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, BLENDFUNCTION bf)
    {
        return ::AlphaBlend(m_hDC, x, y, w, h, src, xSrc, ySrc, wSrc, hSrc, bf);
    }
    BOOL TransparentBlt(int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, UINT key)
    {
        return ::TransparentBlt(m_hDC, x, y, w, h, src, xSrc, ySrc, wSrc, hSrc, key);
    }
    int StretchDIBits(int x, int y, int w, int h, int xSrc, int ySrc, int wSrc, int hSrc, const void* bits,
        const BITMAPINFO* info, UINT usage, DWORD rop)
    {
        return ::StretchDIBits(m_hDC, x, y, w, h, xSrc, ySrc, wSrc, hSrc, bits, info, usage, rop);
    }
    int SetDIBitsToDevice(int x, int y, DWORD w, DWORD h, int xSrc, int ySrc, UINT start, UINT lines, const void* bits,
        const BITMAPINFO* info, UINT usage)
    {
        return ::SetDIBitsToDevice(m_hDC, x, y, w, h, xSrc, ySrc, start, lines, bits, info, usage);
    }

    BOOL TextOut(int x, int y, LPCWSTR text, int count = -1)
    {
        // A negative count means the text is zero-terminated, so text must not be null in that
        // case. The length is in UTF-16 units: a character outside the basic plane counts as 2.
        if (count < 0)
            count = static_cast<int>(std::char_traits<char16_t>::length(text));
        return ::TextOutW(m_hDC, x, y, text, count);
    }
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count = static_cast<UINT>(-1),
        const INT* dx = nullptr)
    {
        // The default of -1 becomes the largest UINT and stands for "measure the text". Null text
        // then counts as 0, which allows a call that only fills rect with ETO_OPAQUE. If dx is
        // given it needs an entry for each unit of the resulting count.
        if (count == static_cast<UINT>(-1))
            count = text ? static_cast<UINT>(std::char_traits<char16_t>::length(text)) : 0;
        return ::ExtTextOutW(m_hDC, x, y, options, rect, text, count, dx);
    }
    int DrawText(LPCWSTR text, int count, RECT* rect, UINT format)
    {
        return ::DrawTextW(m_hDC, text, count, rect, format);
    }
    // Overload for a writable buffer, which formats with DT_MODIFYSTRING need because they write
    // the shortened text back. In both overloads DT_CALCRECT changes rect instead of drawing.
    int DrawText(LPWSTR text, int count, RECT* rect, UINT format)
    {
        return ::DrawTextW(m_hDC, text, count, rect, format);
    }
    int DrawTextEx(LPWSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params = nullptr)
    {
        return ::DrawTextExW(m_hDC, text, count, rect, format, params);
    }
    BOOL GetTextExtent(LPCWSTR text, int count, SIZE* size) const
    {
        if (count < 0)
            count = static_cast<int>(std::char_traits<char16_t>::length(text));
        return ::GetTextExtentPoint32W(m_hDC, text, count, size);
    }
    // Passes count on unchanged, so the negative shorthand that GetTextExtent accepts is not
    // resolved here; give the real length. size comes earlier in the list than in the Win32
    // function.
    BOOL GetTextExtentExPoint(LPCWSTR text, int count, SIZE* size, int maxExtent, int* fit = nullptr, int* dx = nullptr)
    {
        return ::GetTextExtentExPointW(m_hDC, text, count, maxExtent, fit, dx, size);
    }
    BOOL GetTextMetrics(TEXTMETRICW* metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }
    int GetTextFace(LPWSTR face, int count) const { return ::GetTextFaceW(m_hDC, count, face); }

    HDC m_hDC;
};
using CDC = CDCT<true>;
using CDCHandle = CDCT<false>;

// Double buffering: drawing goes to a memory bitmap of the paint rectangle, copied to the
// original DC when the object goes out of scope.
class CMemoryDC : public CDC {
public:
    // Keeps hdc without owning it, so that DC must stay valid until this object is destroyed. The
    // paint rectangle is copied, so the caller's may change or go away.
    CMemoryDC(HDC hdc, const RECT& paint)
        : m_hDCOriginal(hdc)
        , m_rcPaint(paint)
    {
        CreateCompatibleDC(m_hDCOriginal);
        // Made from the original DC on purpose: the fresh memory DC still holds its monochrome
        // bitmap, and a bitmap compatible with it would be monochrome too.
        m_bmp.CreateCompatibleBitmap(m_hDCOriginal, m_rcPaint.right - m_rcPaint.left, m_rcPaint.bottom - m_rcPaint.top);
        m_hBmpOld = SelectBitmap(m_bmp);
        // Shifts the origin so that painting code can keep using the window's coordinates. For a
        // paint rectangle from (100, 50) to (300, 200) the bitmap is 200 by 150, and logical (100,
        // 50) lands on its pixel (0, 0).
        SetViewportOrg(-m_rcPaint.left, -m_rcPaint.top);
    }
    // The copy uses the same left and top for source and destination because the shifted origin
    // maps them to the bitmap's corner. Code that moves the viewport origin must put it back
    // before this runs. The whole rectangle is copied, including parts nobody painted, so the
    // background has to be filled as well.
    ~CMemoryDC()
    {
        ::BitBlt(m_hDCOriginal, m_rcPaint.left, m_rcPaint.top, m_rcPaint.right - m_rcPaint.left,
            m_rcPaint.bottom - m_rcPaint.top, m_hDC, m_rcPaint.left, m_rcPaint.top, SRCCOPY);
        // Has to come before the members go. After this body m_bmp deletes its bitmap first, and
        // the CDC base deletes the DC last, so without this line the bitmap would still be
        // selected when deleted.
        SelectBitmap(m_hBmpOld);
    }
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

    HDC m_hDCOriginal;
    // Read again in the destructor, so changing it after construction would alter which area is
    // copied.
    RECT m_rcPaint;
    CBitmap m_bmp;
    HBITMAP m_hBmpOld { nullptr };
};

} // namespace WTL
