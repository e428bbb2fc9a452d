#include "suitelists/CCellSnapshotCache.h"

#include "suitelists/CThumbView.h"

#include "gdi/DibInfo.h"

#include <algorithm>
#include <cstring>

namespace suitelists {

namespace {

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}
bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

struct CCellSnapshotCache::Entry {
    CellDrawKey key;
    // The cell's paint bounds, relative to its top left.
    RECT bounds {};
    // The part of the bounds whose pixels under the cell are known (relative to the bounds).
    RECT known {};
    // One colour under the whole cell, or the pixels under it row by row.
    bool uniform { false };
    uint32_t under { 0 };
    std::vector<uint32_t> pixels;
    Surface drawn;
    CellDrawnParts parts;
    int contentId { 0 };
    std::list<const CBaseLocalView*>::iterator use;
};

bool CCellSnapshotCache::Surface::Make(SIZE wanted)
{
    if (dc && size.cx == wanted.cx && size.cy == wanted.cy)
        return true;
    Free();
    const BITMAPINFO info = gdi::TopDownDibInfo(wanted.cx, wanted.cy);
    void* pixels = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap)
        return false;
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    bits = static_cast<uint32_t*>(pixels);
    size = wanted;
    return true;
}

void CCellSnapshotCache::Surface::Free()
{
    if (dc) {
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (bitmap)
        DeleteObject(bitmap);
    *this = {};
}

CCellSnapshotCache::CCellSnapshotCache(size_t capacity)
    : m_capacity(capacity)
{
}

CCellSnapshotCache::~CCellSnapshotCache()
{
    Clear();
    m_under.Free();
    m_spare.Free();
}

void CCellSnapshotCache::Drop(const CBaseLocalView* cell)
{
    const auto found = m_entries.find(cell);
    if (found == m_entries.end())
        return;
    Entry* entry = found->second;
    entry->drawn.Free();
    m_uses.erase(entry->use);
    m_entries.erase(found);
    delete entry;
}

CCellSnapshotCache::Entry& CCellSnapshotCache::Take(const CBaseLocalView* cell)
{
    const auto found = m_entries.find(cell);
    if (found != m_entries.end()) {
        m_uses.splice(m_uses.begin(), m_uses, found->second->use);
        return *found->second;
    }
    while (m_entries.size() >= m_capacity && !m_uses.empty()) {
        // The surface of the cell going out serves the cell coming in (cells are mostly alike).
        Entry* oldest = m_entries[m_uses.back()];
        m_spare.Free();
        m_spare = oldest->drawn;
        oldest->drawn = {};
        Drop(m_uses.back());
    }
    m_uses.push_front(cell);
    auto* entry = new Entry;
    entry->use = m_uses.begin();
    m_entries[cell] = entry;
    return *entry;
}

void CCellSnapshotCache::Forget(int contentId)
{
    std::vector<const CBaseLocalView*> cells;
    for (const auto& [cell, entry] : m_entries)
        if (entry->contentId == contentId)
            cells.push_back(cell);
    for (const CBaseLocalView* cell : cells)
        Drop(cell);
}

void CCellSnapshotCache::Clear()
{
    while (!m_uses.empty())
        Drop(m_uses.back());
}

namespace {

// The pixels of a 32-bit DIB section selected in a DC, read and written in place: a scroll
// step reads and writes every visible cell, and each BitBlt goes through a temporary image.
struct TargetPixels {
    uint8_t* top { nullptr };
    long stride { 0 };
    // Writes land inside this box only (the DC's clip); COMPLEXREGION clips go through BitBlt.
    RECT clip {};
    bool direct { false };
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(top + y * stride); }
};

TargetPixels ReachPixels(HDC dc, HBITMAP bitmap, const RECT& surface)
{
    TargetPixels pixels;
    DIBSECTION section {};
    if (GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)
        || section.dsBm.bmBitsPixel != 32 || !section.dsBm.bmBits || section.dsBmih.biCompression != BI_RGB)
        return pixels;
    RECT clip {};
    if (GetClipBox(dc, &clip) != SIMPLEREGION || !IntersectRect(&pixels.clip, &clip, &surface))
        return pixels;
    const long stride = section.dsBm.bmWidthBytes;
    auto* bits = static_cast<uint8_t*>(section.dsBm.bmBits);
    if (section.dsBmih.biHeight < 0) {
        pixels.top = bits;
        pixels.stride = stride;
    } else {
        pixels.top = bits + (section.dsBm.bmHeight - 1) * stride;
        pixels.stride = -stride;
    }
    pixels.direct = true;
    return pixels;
}

} // namespace

bool CCellSnapshotCache::Draw(HDC dc, CBaseLocalView& cell)
{
    if (m_capacity == 0)
        return false;
    cell.PrepareDraw();
    CellDrawKey key;
    if (!cell.GetDrawKey(key))
        return false;
    // Only a plain memory surface can be read back as it is drawn.
    BITMAP target {};
    auto* selected = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    POINT viewport {}, window {};
    if (!selected || !GetObjectW(selected, sizeof target, &target) || !GetViewportOrgEx(dc, &viewport)
        || !GetWindowOrgEx(dc, &window) || viewport.x || viewport.y || window.x || window.y)
        return false;
    const RECT cellRect = cell.GetRect();
    const RECT bounds = cell.GetPaintBounds();
    const RECT surface { 0, 0, target.bmWidth, target.bmHeight };
    RECT visible {};
    if (!IntersectRect(&visible, &bounds, &surface))
        return false;
    const SIZE size { Width(bounds), Height(bounds) };
    // The visible part and the bounds relative to the cell, in the snapshot's coordinates.
    RECT seen = visible;
    OffsetRect(&seen, -bounds.left, -bounds.top);
    RECT relative = bounds;
    OffsetRect(&relative, -cellRect.left, -cellRect.top);

    const TargetPixels pixels = ReachPixels(dc, selected, surface);
    if (!pixels.direct) {
        if (m_under.size.cx < size.cx || m_under.size.cy < size.cy) {
            if (!m_under.Make({ std::max(size.cx, m_under.size.cx), std::max(size.cy, m_under.size.cy) }))
                return false;
        }
        BitBlt(m_under.dc, seen.left, seen.top, Width(seen), Height(seen), dc, visible.left, visible.top, SRCCOPY);
        GdiFlush();
    }
    // Row y of the pixels under the snapshot, from its first seen pixel.
    auto underRow = [&](int y) -> const uint32_t* {
        if (pixels.direct)
            return pixels.Row(bounds.top + y) + visible.left;
        return m_under.bits + static_cast<size_t>(y) * m_under.size.cx + seen.left;
    };
    // The snapshot's seen part onto the target.
    auto put = [&](const Surface& drawn) {
        if (!pixels.direct) {
            BitBlt(dc, visible.left, visible.top, Width(seen), Height(seen), drawn.dc, seen.left, seen.top, SRCCOPY);
            return;
        }
        RECT written {};
        if (!IntersectRect(&written, &visible, &pixels.clip))
            return;
        for (int y = written.top; y < written.bottom; ++y)
            std::memcpy(pixels.Row(y) + written.left,
                drawn.bits + static_cast<size_t>(y - bounds.top) * drawn.size.cx + (written.left - bounds.left),
                static_cast<size_t>(Width(written)) * 4);
    };

    const auto found = m_entries.find(&cell);
    if (found != m_entries.end()) {
        Entry& entry = *found->second;
        bool valid = entry.key == key && SameRect(entry.bounds, relative) && Contains(entry.known, seen);
        if (valid && entry.uniform)
            m_row.assign(static_cast<size_t>(Width(seen)), entry.under);
        for (int y = seen.top; valid && y < seen.bottom; ++y) {
            const uint32_t* row = underRow(y);
            const uint32_t* before
                = entry.uniform ? m_row.data() : entry.pixels.data() + static_cast<size_t>(y) * size.cx + seen.left;
            valid = std::memcmp(row, before, static_cast<size_t>(Width(seen)) * 4) == 0;
        }
        if (valid) {
            put(entry.drawn);
            cell.SetDrawnParts(entry.parts);
            m_uses.splice(m_uses.begin(), m_uses, entry.use);
            ++m_hits;
            return true;
        }
    }

    ++m_misses;
    Entry& entry = Take(&cell);
    if (!entry.drawn.dc && m_spare.size.cx == size.cx && m_spare.size.cy == size.cy)
        std::swap(entry.drawn, m_spare);
    if (!entry.drawn.Make(size)) {
        Drop(&cell);
        return false;
    }
    entry.key = std::move(key);
    entry.bounds = relative;
    entry.contentId = cell.GetContent() ? cell.GetContent()->GetId() : 0;
    uint32_t* drawn = entry.drawn.bits;
    // One colour under all that is seen stands for the whole cell: a later check compares every
    // pixel with it, so the parts not seen now are known too.
    const uint32_t first = *underRow(seen.top);
    m_row.assign(static_cast<size_t>(Width(seen)), first);
    bool uniform = true;
    for (int y = seen.top; uniform && y < seen.bottom; ++y)
        uniform = std::memcmp(underRow(y), m_row.data(), static_cast<size_t>(Width(seen)) * 4) == 0;
    entry.uniform = uniform;
    if (uniform) {
        entry.under = first;
        entry.known = { 0, 0, size.cx, size.cy };
        entry.pixels.clear();
        std::fill_n(drawn, static_cast<size_t>(size.cx) * size.cy, first);
    } else {
        entry.known = seen;
        entry.pixels.assign(static_cast<size_t>(size.cx) * size.cy, 0);
        std::fill_n(drawn, static_cast<size_t>(size.cx) * size.cy, 0u);
        for (int y = seen.top; y < seen.bottom; ++y) {
            const uint32_t* row = underRow(y);
            std::copy_n(row, Width(seen), entry.pixels.data() + static_cast<size_t>(y) * size.cx + seen.left);
            std::copy_n(row, Width(seen), drawn + static_cast<size_t>(y) * size.cx + seen.left);
        }
    }
    // The cell draws into the snapshot at its place relative to its bounds.
    cell.Translate(-bounds.left, -bounds.top);
    cell.Draw(entry.drawn.dc);
    cell.Translate(bounds.left, bounds.top);
    GdiFlush();
    entry.parts = cell.GetDrawnParts();
    put(entry.drawn);
    return true;
}

} // namespace suitelists
