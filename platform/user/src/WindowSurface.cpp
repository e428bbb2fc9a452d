/*
 * Keeps a pixel buffer for each top-level window that is drawn or composed and lets the window and
 * its children draw into it through device contexts. OpenDC clips a DC to the visible part of its
 * window and records it; CloseDC turns that record into a dirty rectangle and asks the backend to
 * present. TakeDirtyFrame then hands out the dirty rectangles with a copy of the pixels to which
 * ComposeTop has applied opacity, colour key and window region. The tables of surfaces and open
 * DCs are shared between threads and used under Lock(), which the caller of SurfaceOf must already
 * hold.
 */
#include "WindowSurface.h"

#include "gdi/Surface.h"

#include <algorithm>
#include <cstring>
#include <map>

using namespace user::detail;

namespace user::detail {

namespace {

// Keyed by top-level handle. The map is allocated once and not destroyed, so code that runs during
// static destruction can still use it.
std::map<HWND, std::shared_ptr<Surface>>& Surfaces()
{
    static auto* surfaces = new std::map<HWND, std::shared_ptr<Surface>>;
    return *surfaces;
}

// Holding the surface here keeps the DC's pixels alive when SurfaceOf replaces the buffer after a
// resize while the DC is still open.
struct OpenRecord {
    HWND hwnd { nullptr };
    HWND root { nullptr };
    std::shared_ptr<Surface> surface;
    RECT bounds {}; // what may have been drawn, surface coordinates
};

std::map<HDC, OpenRecord>& OpenDCs()
{
    static auto* dcs = new std::map<HDC, OpenRecord>;
    return *dcs;
}

RECT ClientScreenRect(const Window* w)
{
    POINT o = ClientOrigin(w);
    return { o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top) };
}

void Combine(HRGN dest, const RECT& r, int mode)
{
    HRGN part = CreateRectRgnIndirect(&r);
    CombineRgn(dest, dest, part, mode);
    DeleteObject(part);
}

// The window's own region, moved to screen coordinates.
void ApplyWindowRegion(HRGN dest, const Window* w)
{
    if (!w->region)
        return;
    RECT sr = ScreenRect(w);
    // Work on a copy, because OffsetRgn would otherwise move the region the window keeps.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, w->region.Get(), nullptr, RGN_COPY);
    OffsetRgn(copy, sr.left, sr.top);
    CombineRgn(dest, dest, copy, RGN_AND);
    DeleteObject(copy);
}

bool LockedChain(const Window* w)
{
    HWND locked = S().locked;
    for (const Window* p = w; locked && p; p = p->parent)
        if (p->handle == locked)
            return true;
    return false;
}

} // namespace

// Returns the existing buffer while the size matches, otherwise replaces it. Going from 300x200 to
// 400x150 copies 300 pixels of each of the first 150 rows and leaves the rest zero. An empty
// window still gets a 1x1 buffer.
std::shared_ptr<Surface> SurfaceOf(Window* root)
{
    RECT r = ScreenRect(root);
    int w = std::max<int>(1, r.right - r.left);
    int h = std::max<int>(1, r.bottom - r.top);
    auto& slot = Surfaces()[root->handle];
    if (slot && slot->width == w && slot->height == h)
        return slot;
    auto s = std::make_shared<Surface>();
    s->width = w;
    s->height = h;
    s->pixels.assign(static_cast<size_t>(w) * h, 0);
    if (slot) {
        // Keep what was shown while the window repaints at its new size.
        int cw = std::min(w, slot->width), ch = std::min(h, slot->height);
        for (int y = 0; y < ch; ++y)
            std::memcpy(&s->pixels[static_cast<size_t>(y) * w], &slot->pixels[static_cast<size_t>(y) * slot->width],
                static_cast<size_t>(cw) * 4);
        s->shotPending = slot->shotPending;
    }
    // The whole buffer is new to the screen, including the rows copied from the old one.
    s->dirty.Add({ 0, 0, w, h });
    slot = s;
    return s;
}

void DropSurface(HWND root)
{
    Guard g(Lock());
    Surfaces().erase(root);
}

std::vector<RECT> RegionRects(HRGN region)
{
    DWORD size = GetRegionData(region, 0, nullptr);
    if (!size)
        return {};
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (!GetRegionData(region, size, data))
        return {};
    std::vector<RECT> rects(data->rdh.nCount);
    std::memcpy(rects.data(), data->Buffer, rects.size() * sizeof(RECT));
    return rects;
}

HRGN RegionFromRects(const std::vector<RECT>& rects)
{
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects)
        Combine(rgn, r, RGN_OR);
    return rgn;
}

HDC OpenDC(HWND hwnd, unsigned flags, HRGN clipScreen)
{
    EnsureSystemHooks();
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || w == &S().desktop || w == &S().messageRoot)
        return nullptr;
    Window* root = Root(w);
    auto surface = SurfaceOf(root);
    RECT rootRect = ScreenRect(root);
    RECT area = (flags & DcWindow) ? ScreenRect(w) : ClientScreenRect(w);

    HRGN visible = CreateRectRgnIndirect(&area);
    ApplyWindowRegion(visible, w);
    // Climb to the top-level window: each ancestor cuts the area to its client rectangle and its
    // region. With WS_CLIPSIBLINGS the visible siblings in front are cut out too; children are
    // listed front first, so the scan stops at the window itself.
    for (const Window* c = w; c->IsChild() && c->parent; c = c->parent) {
        const Window* p = c->parent;
        if (p == &S().desktop || p == &S().messageRoot)
            break;
        Combine(visible, ClientScreenRect(p), RGN_AND);
        ApplyWindowRegion(visible, p);
        if (c->style & WS_CLIPSIBLINGS) {
            for (const Window* sib : p->children) {
                if (sib == c)
                    break;
                if (sib->style & WS_VISIBLE)
                    Combine(visible, ScreenRect(sib), RGN_DIFF);
            }
        }
    }
    if (flags & DcClipChildren)
        for (const Window* c : w->children)
            if (c->style & WS_VISIBLE)
                Combine(visible, ScreenRect(c), RGN_DIFF);
    if (clipScreen)
        CombineRgn(visible, visible, clipScreen, RGN_AND);
    // A locked or hidden window still gets a DC, but with an empty visible region, so the caller
    // can paint as usual without effect.
    if (LockedChain(w) || !IsVisibleChain(w))
        SetRectRgn(visible, 0, 0, 0, 0);
    OffsetRgn(visible, -rootRect.left, -rootRect.top);

    HDC hdc = gdi::CreateSurfaceDC(surface->pixels.data(), surface->width, surface->height, surface->width * 4);
    if (!hdc) {
        DeleteObject(visible);
        return nullptr;
    }
    // Surface coordinates start at the top-level window's corner: a client area at screen (108,
    // 80) in a window at (100, 50) gets the origin (8, 30).
    gdi::SetSurfaceDCOrigin(hdc, { area.left - rootRect.left, area.top - rootRect.top }, nullptr);
    gdi::SetSurfaceDCVisibleRgn(hdc, visible);
    RECT bounds {};
    GetRgnBox(visible, &bounds);
    DeleteObject(visible);
    OpenDCs()[hdc] = OpenRecord { hwnd, root->handle, surface, bounds };
    return hdc;
}

HWND WindowOfOpenDC(HDC hdc)
{
    Guard g(Lock());
    auto it = OpenDCs().find(hdc);
    return it == OpenDCs().end() ? nullptr : it->second.hwnd;
}

// Marks the bounding box of the visible region as dirty, whatever was really drawn. The lock is
// released before the backend is called.
bool CloseDC(HDC hdc)
{
    HWND root;
    {
        Guard g(Lock());
        auto it = OpenDCs().find(hdc);
        if (it == OpenDCs().end())
            return false;
        root = it->second.root;
        if (!IsRectEmpty(&it->second.bounds))
            it->second.surface->dirty.Add(it->second.bounds);
        OpenDCs().erase(it);
    }
    DeleteDC(hdc);
    PresentTop(root);
    return true;
}

bool ComposeTop(HWND root, std::vector<uint32_t>& out, int& width, int& height)
{
    Guard g(Lock());
    Window* w = Find(root);
    if (!w)
        return false;
    auto it = Surfaces().find(root);
    std::shared_ptr<Surface> s = it != Surfaces().end() ? it->second : SurfaceOf(w);
    width = s->width;
    height = s->height;
    out.assign(s->pixels.begin(), s->pixels.end());

    bool layered = (w->exStyle & WS_EX_LAYERED) != 0;
    // Only UpdateLayeredWindow contents with ULW_ALPHA keep their own alpha; other pixels are made
    // opaque below.
    bool keepAlpha = layered && !w->layeredSet && w->perPixel && (w->layeredFlags & ULW_ALPHA);
    bool colorKey = layered && (w->layeredFlags & LWA_COLORKEY) && (w->layeredSet || w->perPixel);
    BYTE alpha = 255;
    if (layered && w->layeredSet && (w->layeredFlags & LWA_ALPHA))
        alpha = w->layeredAlpha;
    else if (layered && w->perPixel && (w->layeredFlags & ULW_ALPHA))
        alpha = w->layeredAlpha;
    // COLORREF has red in the low byte, the surface has it in bits 16 to 23: 0x000000FF becomes
    // 0xFF0000.
    uint32_t key = (GetRValue(w->layeredKey) << 16) | (GetGValue(w->layeredKey) << 8) | GetBValue(w->layeredKey);

    std::vector<RECT> shape;
    if (w->region)
        shape = RegionRects(w->region.Get());
    for (int y = 0; y < height; ++y) {
        uint32_t* row = &out[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            if (!keepAlpha)
                p |= 0xFF000000u;
            if (colorKey && (p & 0xFFFFFFu) == key && (p >> 24) == 0xFF)
                p = 0;
            if (alpha != 255) {
                uint32_t r = 0;
                // Scales alpha along with the colours, which keeps the pixel premultiplied. With
                // alpha 128 a channel of 255 becomes (255 * 128 + 127) / 255 = 128.
                for (int shift = 0; shift < 32; shift += 8)
                    r |= ((((p >> shift) & 0xFF) * alpha + 127) / 255) << shift;
                p = r;
            }
            row[x] = p;
        }
    }
    // Start from transparent pixels and copy back only the region's rectangles, clipped to the
    // surface because a region may reach beyond the window.
    if (w->region) {
        std::vector<uint32_t> cut(out.size(), 0);
        for (RECT r : shape) {
            RECT full { 0, 0, width, height };
            if (!IntersectRect(&r, &r, &full))
                continue;
            for (int y = r.top; y < r.bottom; ++y)
                std::memcpy(&cut[static_cast<size_t>(y) * width + r.left],
                    &out[static_cast<size_t>(y) * width + r.left], static_cast<size_t>(r.right - r.left) * 4);
        }
        out.swap(cut);
    }
    return true;
}

std::vector<RECT> TakeDirty(HWND root)
{
    Guard g(Lock());
    auto it = Surfaces().find(root);
    if (it == Surfaces().end())
        return {};
    std::vector<RECT> rects = it->second->dirty.Rects();
    it->second->dirty.Clear();
    return rects;
}

// TakeDirty and ComposeTop lock again, which works because the mutex is recursive. The rectangles
// are used up even when the window is gone and nothing is composed.
std::vector<RECT> TakeDirtyFrame(HWND root, std::vector<uint32_t>& out, int& width, int& height)
{
    Guard g(Lock());
    std::vector<RECT> dirty = TakeDirty(root);
    if (dirty.empty() || !ComposeTop(root, out, width, height))
        return {};
    return dirty;
}

void PresentTop(HWND root)
{
    user::Backend().Present(root);
}

} // namespace user::detail
