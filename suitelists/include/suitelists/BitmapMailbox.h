#pragma once

// Hands decoded full-size bitmaps from the loader's worker to the page windows without waiting
// for them: each window is posted a message whose lParam is a ticket (0 when the decode
// failed), and the window takes the bitmap with its ticket, once.

#include "content/bitmap/BitmapPtr.h"
#include "wintypes.h"

#include <array>
#include <cstddef>
#include <map>
#include <mutex>

namespace suitelists {

class BitmapMailbox {
public:
    static constexpr int kWindowCount = 3;

    explicit BitmapMailbox(UINT message)
        : m_message(message)
    {
    }
    BitmapMailbox(const BitmapMailbox&) = delete;
    BitmapMailbox& operator=(const BitmapMailbox&) = delete;

    // Slots outside 0 .. kWindowCount - 1 are ignored; a null window empties the slot.
    void SetWindow(int slot, HWND window);
    // Posts the item's index to every window; answers how many messages went out.
    int Post(int index, const content::BitmapPtr& bitmap);
    // The ticket's bitmap, once; null for a ticket unknown or taken.
    content::BitmapPtr Take(LPARAM ticket);
    // Tickets posted and not taken yet.
    size_t Waiting() const;
    void Clear();

private:
    const UINT m_message;
    mutable std::mutex m_lock;
    std::array<HWND, kWindowCount> m_windows {};
    std::map<LPARAM, content::BitmapPtr> m_posted;
    LPARAM m_nextTicket { 1 };
};

} // namespace suitelists
