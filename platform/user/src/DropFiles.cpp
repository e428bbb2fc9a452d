/*
 * Builds and reads the DROPFILES memory block behind WM_DROPFILES and delivers a file drop to a
 * window. A drop goes first to the handler a program may have set, and only if that declines is a
 * block built and posted to the nearest window that accepts files. The handler is shared between
 * threads and guarded by a lock. Reading treats the block as foreign data, so its offsets and
 * terminators are checked against the size.
 */
#include "userdropfiles.h"

#include "stringapiset.h"
#include "winmem.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex g_handlerLock;
user::DroppedFilesHandler g_handler;

// The window that gets WM_DROPFILES: the nearest one up the parent chain that accepts files.
HWND AcceptingWindow(HWND hwnd)
{
    // The window itself is tested before its parents, and the result is null when the chain ends
    // without an accepting window.
    for (; hwnd; hwnd = GetAncestor(hwnd, GA_PARENT))
        if (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
            return hwnd;
    return nullptr;
}

} // namespace

namespace user {

HGLOBAL MakeDropFiles(const std::vector<std::u16string>& paths, POINT pt, bool nonClient)
{
    // Each path takes its length plus a zero: "ab" and "c" need 1 + 3 + 2 = 6 units.
    size_t units = 1; // the list's closing zero
    for (const auto& p : paths)
        units += p.size() + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + units * sizeof(char16_t));
    if (!block)
        return nullptr;
    auto* base = static_cast<BYTE*>(GlobalLock(block));
    DROPFILES header { sizeof(DROPFILES), pt, nonClient ? TRUE : FALSE, TRUE };
    std::memcpy(base, &header, sizeof header);
    BYTE* at = base + sizeof header;
    for (const auto& p : paths) {
        std::memcpy(at, p.data(), p.size() * sizeof(char16_t));
        at += (p.size() + 1) * sizeof(char16_t); // the zero is already there
    }
    GlobalUnlock(block);
    return block;
}

std::vector<std::u16string> ReadDropFiles(const void* block, size_t size)
{
    std::vector<std::u16string> out;
    if (!block || size < sizeof(DROPFILES))
        return out;
    DROPFILES header;
    std::memcpy(&header, block, sizeof header);
    // An offset inside the header or at the end of the block cannot point to a list, so the result
    // is empty.
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size)
        return out;
    const auto* base = static_cast<const BYTE*>(block);
    size_t at = header.pFiles;
    if (header.fWide) {
        // Read unit by unit: the offset need not be aligned.
        auto unit = [&](size_t i) { return char16_t(base[i] | (base[i + 1] << 8)); };
        // An empty name ends the list. Testing at + 1 keeps the two-byte read inside the block; a
        // name cut off by the block's end is still returned.
        while (at + 1 < size && unit(at) != 0) {
            std::u16string name;
            while (at + 1 < size && unit(at) != 0) {
                name.push_back(unit(at));
                at += 2;
            }
            out.push_back(std::move(name));
            at += 2;
        }
    } else {
        while (at < size && base[at] != 0) {
            size_t end = at;
            while (end < size && base[end] != 0)
                ++end;
            out.push_back(win32::AnsiToWide(std::string_view(reinterpret_cast<const char*>(base + at), end - at)));
            at = end + 1;
        }
    }
    return out;
}

std::vector<std::u16string> ReadDropFiles(HGLOBAL block)
{
    if (!block)
        return {};
    const void* data = GlobalLock(block);
    auto out = ReadDropFiles(data, GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

void SetDroppedFilesHandler(DroppedFilesHandler handler)
{
    std::lock_guard g(g_handlerLock);
    g_handler = std::move(handler);
}

bool DeliverDroppedFiles(HWND topLevel, POINT screen, const std::vector<std::u16string>& paths)
{
    if (paths.empty() || !IsWindow(topLevel))
        return false;
    HWND target = WindowFromPoint(screen);
    // A point over no window, or over one that belongs to another top-level window, falls back to
    // the window the drop was reported for.
    if (!target || GetAncestor(target, GA_ROOT) != topLevel)
        target = topLevel;
    DroppedFilesHandler handler;
    {
        std::lock_guard g(g_handlerLock);
        // The handler is copied and then called without the lock, so it may itself set a new
        // handler without a deadlock.
        handler = g_handler;
    }
    if (handler && handler(target, screen, paths))
        return true;
    HWND accepting = AcceptingWindow(target);
    if (!accepting)
        return false;
    POINT client = screen;
    ScreenToClient(accepting, &client);
    RECT area {};
    GetClientRect(accepting, &area);
    // The point is in the accepting window's client coordinates, and a point outside the client
    // area sets the non-client flag.
    HGLOBAL drop = MakeDropFiles(paths, client, !PtInRect(&area, client));
    if (!drop)
        return false;
    // The receiver frees the block with DragFinish.
    if (!PostMessageW(accepting, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
        GlobalFree(drop);
        return false;
    }
    return true;
}

} // namespace user
