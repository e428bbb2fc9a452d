#pragma once

// The last drawing of each visible cell, kept so that a repaint (a scroll step, a hover
// elsewhere) copies it instead of drawing the picture, corners, shadow and label again.
//
// A cell's drawing is a function of what it shows (its draw key) and of the pixels under it:
// shadows, rounded corners and labels blend over whatever the list painted first. A snapshot
// therefore keeps the pixels found under the cell as well as the drawn result, and is used only
// when the key is the same and the pixels under the cell are the same, wherever the cell now
// stands. The result is the one a fresh drawing makes, pixel for pixel. One cache per folder
// view; the least recently drawn cells lose their snapshots first. UI thread only.

#include "wingdi.h"

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace suitelists {

class CBaseLocalView;

class CCellSnapshotCache {
public:
    // About two screens of large cells.
    static constexpr size_t kDefaultCapacity = 128;

    explicit CCellSnapshotCache(size_t capacity = kDefaultCapacity);
    ~CCellSnapshotCache();
    CCellSnapshotCache(const CCellSnapshotCache&) = delete;
    CCellSnapshotCache& operator=(const CCellSnapshotCache&) = delete;

    // Draws the cell on `dc` (a memory DC with a bitmap selected, no viewport offset), from its
    // snapshot when it is still valid, else freshly (keeping the result). False when the cell
    // cannot go through the cache; the caller then draws it itself.
    bool Draw(HDC dc, CBaseLocalView& cell);
    // The content's thumbnail changed: its cell is drawn again.
    void Forget(int contentId);
    void Clear();
    size_t Size() const { return m_entries.size(); }
    int Hits() const { return m_hits; }
    int Misses() const { return m_misses; }

private:
    struct Entry;
    struct Surface {
        HDC dc { nullptr };
        HBITMAP bitmap { nullptr };
        HGDIOBJ old { nullptr };
        uint32_t* bits { nullptr };
        SIZE size {};
        bool Make(SIZE wanted);
        void Free();
    };

    void Drop(const CBaseLocalView* cell);
    Entry& Take(const CBaseLocalView* cell);

    size_t m_capacity;
    std::unordered_map<const CBaseLocalView*, Entry*> m_entries;
    // Cells, the most recently drawn first.
    std::list<const CBaseLocalView*> m_uses;
    // What lies under a cell now, read from the target.
    Surface m_under;
    // The surface of the last cell that lost its snapshot, for the next one made.
    Surface m_spare;
    // A row of one colour, compared with the rows under a cell.
    std::vector<uint32_t> m_row;
    int m_hits { 0 };
    int m_misses { 0 };
};

} // namespace suitelists
