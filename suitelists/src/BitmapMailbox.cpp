/*
 * Hands bitmaps to windows through posted messages: Post keeps a reference under a new ticket for
 * each registered window and sends the ticket as the LPARAM, and the receiver trades it in once
 * with Take.
 */
#include "suitelists/BitmapMailbox.h"

#include "winuser.h"

using namespace content;

namespace suitelists {

// A null window empties the slot, and Post then skips it.
void BitmapMailbox::SetWindow(int slot, HWND window)
{
    if (slot < 0 || slot >= kWindowCount)
        return;
    std::lock_guard guard(m_lock);
    m_windows[static_cast<size_t>(slot)] = window;
}

int BitmapMailbox::Post(int index, const BitmapPtr& bitmap)
{
    std::lock_guard guard(m_lock);
    int posted = 0;
    for (HWND window : m_windows) {
        if (!window)
            continue;
        LPARAM ticket = 0;
        // A null bitmap is still announced, with ticket 0 and nothing stored.
        if (bitmap) {
            ticket = m_nextTicket++;
            m_posted.emplace(ticket, bitmap);
        }
        // A window that is gone takes no ticket: it would never be taken.
        if (PostMessageW(window, m_message, static_cast<WPARAM>(index), ticket))
            ++posted;
        else if (ticket)
            m_posted.erase(ticket);
    }
    return posted;
}

// Gives an empty pointer for an unknown ticket, one already taken or one dropped by Clear.
BitmapPtr BitmapMailbox::Take(LPARAM ticket)
{
    std::lock_guard guard(m_lock);
    const auto found = m_posted.find(ticket);
    if (found == m_posted.end())
        return {};
    BitmapPtr bitmap = std::move(found->second);
    m_posted.erase(found);
    return bitmap;
}

size_t BitmapMailbox::Waiting() const
{
    std::lock_guard guard(m_lock);
    return m_posted.size();
}

void BitmapMailbox::Clear()
{
    std::lock_guard guard(m_lock);
    m_posted.clear();
}

} // namespace suitelists
