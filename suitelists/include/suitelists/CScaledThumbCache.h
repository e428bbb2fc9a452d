#pragma once

// Thumbnails already scaled to the size their cells draw them at, so that a repaint (a scroll
// step, a hover) copies pixels instead of resampling every thumbnail again. One cache per folder
// view; the least recently drawn pictures go first when it is full. UI thread only.

#include "wintypes.h"

#include <cstdint>
#include <list>
#include <unordered_map>

namespace suitelists {

class CScaledThumbCache {
public:
    // What a scaled picture was made from: the thumbnail chosen, its size and the drawn size.
    struct Key {
        int large { -1 };
        SIZE thumbnail {};
        SIZE drawn {};
        int highQuality { 0 };
        bool operator==(const Key& other) const
        {
            return large == other.large && thumbnail.cx == other.thumbnail.cx && thumbnail.cy == other.thumbnail.cy
                && drawn.cx == other.drawn.cx && drawn.cy == other.drawn.cy && highQuality == other.highQuality;
        }
    };
    // About two screens of large cells.
    static constexpr size_t kDefaultCapacity = 256;

    explicit CScaledThumbCache(size_t capacity = kDefaultCapacity)
        : m_capacity(capacity)
    {
    }
    ~CScaledThumbCache();
    CScaledThumbCache(const CScaledThumbCache&) = delete;
    CScaledThumbCache& operator=(const CScaledThumbCache&) = delete;

    // The picture of a content made for this key, or null; a hit counts as a use.
    HBITMAP Find(int contentId, const Key& key);
    // Keeps a picture (the cache owns it from now on), replacing the content's earlier one.
    void Put(int contentId, const Key& key, HBITMAP bitmap);
    // A new thumbnail arrived for the content: its picture is made again at the next draw.
    void Forget(int contentId);
    void Clear();
    size_t Size() const { return m_entries.size(); }
    // The ground the pictures are made on (what lies under the cells): transparent parts of a
    // thumbnail show it. Changing it drops the pictures made on the old one.
    void SetGround(COLORREF ground);
    COLORREF Ground() const { return m_ground; }
    // The thumbnail lists' ground.
    static constexpr COLORREF kDefaultGround = RGB(221, 224, 230);

private:
    struct Entry {
        Key key;
        HBITMAP bitmap { nullptr };
        std::list<int>::iterator use;
    };
    size_t m_capacity;
    COLORREF m_ground { kDefaultGround };
    std::unordered_map<int, Entry> m_entries;
    // Content ids, the most recently drawn first.
    std::list<int> m_uses;
};

} // namespace suitelists
