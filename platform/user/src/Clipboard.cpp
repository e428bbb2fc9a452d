// The clipboard: one per process, opened by one window (or thread) at a time, owned by the
// window that last emptied it. See winuserclip.h and userclipboard.h.

#include "WindowManager.h"
#include "userclipboard.h"

#include "stringapiset.h"
#include "wingdi.h"
#include "winmem.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Keeps the process's clipboard in one Board: a list of format and handle pairs, plus who has it
// open and who owns it. A writer opens it, empties it to become owner, sets data or null promises,
// and closes it, which publishes the shared formats to the provider. Reads go through Materialize,
// which has a promise filled by the owner window or the provider, or converts a related format.
// The board's mutex is not recursive, so window messages and provider calls are made with it
// released, and entries are looked up again afterwards.
constexpr UINT kRenderTimeoutMs = 3000;

// Once stored, a handle belongs to the clipboard and goes through FreeData. `desktop` is true only
// while `data` is null; after the fetch the entry is like any other.
struct Entry {
    UINT format { 0 };
    HANDLE data { nullptr }; // null: delayed (owner renders) or offered by the desktop
    bool desktop { false }; // data comes from ClipboardProvider::Fetch
};

// All fields are read and written with `lock` held. Helpers that take a Board& do not lock it
// themselves; their callers must.
struct Board {
    std::mutex lock;
    bool open { false };
    DWORD openThread { 0 };
    HWND openWindow { nullptr };
    // Null when the clipboard was emptied after OpenClipboard(nullptr), or after the desktop took
    // over.
    HWND owner { nullptr };
    std::vector<Entry> entries; // in the order they were set
    // Goes up when the clipboard is emptied, set or taken over, but not when a promise is filled
    // or a format is converted.
    DWORD sequence { 1 };
    bool changed { false }; // since OpenClipboard: publish on close
    // 0 when none is. While set, SetClipboardData accepts this one format without an open
    // clipboard.
    UINT rendering { 0 }; // format whose WM_RENDERFORMAT is running
    std::shared_ptr<user::ClipboardProvider> provider;
    std::optional<std::vector<UINT>> pendingDesktop; // taken by the desktop while open
    bool desktopOwned { false }; // the entries are another program's until emptied
};

Board& B()
{
    // Allocated once and not deleted, so it stays usable while static objects are destroyed at
    // exit.
    static auto* board = new Board;
    return *board;
}

bool OwnsGlobal(UINT format)
{
    if (format == CF_BITMAP || format == CF_DSPBITMAP || format == CF_PALETTE || format == CF_ENHMETAFILE)
        return false;
    // One range test covers both the private formats and the GDI object formats, 0x200 to 0x3FF,
    // because they are adjacent.
    if (format >= CF_PRIVATEFIRST && format <= CF_GDIOBJLAST)
        return false; // the owner frees these on WM_DESTROYCLIPBOARD
    return true;
}

void FreeData(UINT format, HANDLE data)
{
    // A promise that was not filled has nothing to free.
    if (!data)
        return;
    if (format == CF_BITMAP || format == CF_DSPBITMAP || format == CF_PALETTE)
        DeleteObject(static_cast<HGDIOBJ>(data));
    else if (OwnsGlobal(format))
        GlobalFree(data);
}

void FreeAll(std::vector<Entry>& entries)
{
    for (auto& e : entries)
        FreeData(e.format, e.data);
    entries.clear();
}

// A window that was destroyed while it had the clipboard open leaves it closed.
void DropStaleOpen(Board& b)
{
    // An opening without a window cannot go stale this way; it lasts until its thread closes it.
    if (b.open && b.openWindow && !IsWindow(b.openWindow)) {
        b.open = false;
        b.openWindow = nullptr;
        b.openThread = 0;
    }
}

bool OpenedByCaller(Board& b)
{
    DropStaleOpen(b);
    // The opening belongs to a thread, so any code on that thread may use the clipboard, whichever
    // window was named.
    return b.open && b.openThread == GetCurrentThreadId();
}

// The pointer is good only while the lock is held: adding an entry can move the vector's storage.
Entry* FindEntry(Board& b, UINT format)
{
    for (auto& e : b.entries)
        if (e.format == format)
            return &e;
    return nullptr;
}

// Formats made on request from another one, as Windows does.
UINT SynthesisSource(Board& b, UINT format)
{
    // 0 means either already present or not possible, so callers that need to tell these apart
    // check FindEntry themselves. The source must be an entry of its own; conversions are not
    // chained.
    if (FindEntry(b, format))
        return 0;
    auto has = [&](UINT f) { return FindEntry(b, f) != nullptr; };
    switch (format) {
    case CF_TEXT:
    case CF_OEMTEXT: return has(CF_UNICODETEXT) ? CF_UNICODETEXT : (format == CF_OEMTEXT && has(CF_TEXT) ? CF_TEXT : 0);
    case CF_UNICODETEXT: return has(CF_TEXT) ? CF_TEXT : (has(CF_OEMTEXT) ? CF_OEMTEXT : 0);
    case CF_DIB: return has(CF_BITMAP) ? CF_BITMAP : 0;
    case CF_BITMAP: return has(CF_DIB) ? CF_DIB : 0;
    default: return 0;
    }
}

std::vector<UINT> AvailableFormats(Board& b)
{
    std::vector<UINT> out;
    for (auto& e : b.entries)
        out.push_back(e.format);
    // Convertible formats follow the real ones and never repeat them, as SynthesisSource gives 0
    // for a format that is present. With only CF_UNICODETEXT set, the list is CF_UNICODETEXT,
    // CF_TEXT, CF_OEMTEXT.
    for (UINT f : { CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT, CF_DIB, CF_BITMAP })
        if (SynthesisSource(b, f))
            out.push_back(f);
    return out;
}

HGLOBAL GlobalFromBytes(const void* bytes, size_t size)
{
    // Asks for at least one byte, because a movable block of size 0 has no memory to lock. The
    // caller owns the result.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!h)
        return nullptr;
    if (void* p = GlobalLock(h)) {
        if (size)
            std::memcpy(p, bytes, size);
        GlobalUnlock(h);
        return h;
    }
    GlobalFree(h);
    return nullptr;
}

std::vector<BYTE> BytesOfGlobal(HANDLE h)
{
    std::vector<BYTE> out;
    // A block that cannot be locked gives an empty vector.
    SIZE_T size = GlobalSize(h);
    if (const void* p = GlobalLock(h)) {
        out.assign(static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + size);
        GlobalUnlock(h);
    }
    return out;
}

// Text of a text block up to its terminating zero (or its end).
template <typename Ch> std::basic_string<Ch> TextOfGlobal(HANDLE h)
{
    std::basic_string<Ch> out;
    // Bounds the search for the terminator, so text without one ends with its block. A leftover
    // odd byte is dropped: 7 bytes hold 3 char16_t units.
    SIZE_T count = GlobalSize(h) / sizeof(Ch);
    if (const Ch* p = static_cast<const Ch*>(GlobalLock(h))) {
        SIZE_T n = 0;
        while (n < count && p[n])
            ++n;
        out.assign(p, n);
        GlobalUnlock(h);
    }
    return out;
}

HANDLE DibFromBitmap(HBITMAP bitmap)
{
    BITMAP bm {};
    if (!GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    BITMAPINFOHEADER header {};
    header.biSize = sizeof header;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // At 32 bits a pixel, rows are already multiples of 4 bytes and need no padding. A 10 by 5
    // bitmap takes 200 bytes, 240 with the header.
    header.biSizeImage = static_cast<DWORD>(bm.bmWidth) * 4 * static_cast<DWORD>(bm.bmHeight);
    std::vector<BYTE> block(sizeof header + header.biSizeImage);
    std::memcpy(block.data(), &header, sizeof header);
    HDC dc = GetDC(nullptr);
    // The pixels go straight after the header, as a 32-bit BI_RGB image has no colour table. The
    // positive height asks for rows from the bottom up.
    int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), block.data() + sizeof header,
        reinterpret_cast<BITMAPINFO*>(block.data()), DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return lines ? GlobalFromBytes(block.data(), block.size()) : nullptr;
}

HANDLE BitmapFromDib(HANDLE dib)
{
    auto bytes = BytesOfGlobal(dib);
    if (bytes.size() < sizeof(BITMAPINFOHEADER))
        return nullptr;
    auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data());
    // Up to 8 bits a pixel, biClrUsed of 0 means a full palette: 4 bits give 16 entries, so with a
    // 40-byte header the pixels start at 40 + 16 * 4 = 104.
    size_t colours = header->biClrUsed ? header->biClrUsed : (header->biBitCount <= 8 ? (1u << header->biBitCount) : 0);
    // Three DWORD masks take the place of the palette. Each is as large as an RGBQUAD, so the same
    // formula serves: 40 + 3 * 4 = 52.
    if (header->biCompression == BI_BITFIELDS)
        colours = 3;
    size_t offset = header->biSize + colours * sizeof(RGBQUAD);
    if (offset >= bytes.size())
        return nullptr;
    HDC dc = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(
        dc, header, CBM_INIT, bytes.data() + offset, reinterpret_cast<const BITMAPINFO*>(bytes.data()), DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return bitmap;
}

// Always makes a new handle and leaves `source` to its entry. `from` matters only for the two
// narrow text formats.
HANDLE Synthesize(UINT format, UINT from, HANDLE source)
{
    if (!source)
        return nullptr;
    if (format == CF_UNICODETEXT) {
        auto narrow = TextOfGlobal<char>(source);
        // The first call only measures. Empty text gives 0, the second call is skipped, and the
        // result is a block holding just the terminator.
        int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
        std::u16string wide(static_cast<size_t>(std::max(n, 0)), u'\0');
        if (n > 0)
            MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), wide.data(), n);
        // The extra unit is the terminator that TextOfGlobal left out: "abc" becomes 4 units, 8
        // bytes.
        return GlobalFromBytes(wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    }
    if (format == CF_TEXT || format == CF_OEMTEXT) {
        // Narrow to narrow is a plain copy of the whole block, terminator included.
        if (from != CF_UNICODETEXT)
            return GlobalFromBytes(BytesOfGlobal(source).data(), GlobalSize(source));
        auto wide = TextOfGlobal<char16_t>(source);
        int n
            = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
        std::string narrow(static_cast<size_t>(std::max(n, 0)), '\0');
        if (n > 0)
            WideCharToMultiByte(
                CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), n, nullptr, nullptr);
        return GlobalFromBytes(narrow.c_str(), narrow.size() + 1);
    }
    if (format == CF_DIB)
        return DibFromBitmap(static_cast<HBITMAP>(source));
    if (format == CF_BITMAP)
        return BitmapFromDib(source);
    return nullptr;
}

// Makes sure the entry of `format` holds data: the owner renders a delayed format, the
// provider fetches one the desktop offers. Calls out without the lock.
HANDLE FillEntry(UINT format)
{
    auto& b = B();
    HWND owner = nullptr;
    std::shared_ptr<user::ClipboardProvider> provider;
    bool desktop = false;
    {
        std::lock_guard g(b.lock);
        Entry* e = FindEntry(b, format);
        if (!e)
            return nullptr;
        if (e->data)
            return e->data;
        desktop = e->desktop;
        owner = b.owner;
        // This copy of the pointer keeps the provider alive during Fetch, even if
        // SetClipboardProvider replaces it meanwhile.
        provider = b.provider;
    }
    if (desktop) {
        std::optional<std::vector<BYTE>> bytes;
        if (provider)
            bytes = provider->Fetch(format);
        HANDLE made = bytes ? GlobalFromBytes(bytes->data(), bytes->size()) : nullptr;
        std::lock_guard g(b.lock);
        // Looked up again because the lock was free during Fetch: the clipboard may have been
        // emptied, or another reader may have filled the entry. In either case the block made here
        // is surplus and is freed.
        Entry* e = FindEntry(b, format);
        if (made && e && !e->data) {
            e->data = made;
            e->desktop = false;
        } else if (made) {
            GlobalFree(made);
        }
        return e ? e->data : nullptr;
    }
    if (!owner || !IsWindow(owner))
        return nullptr;
    {
        std::lock_guard g(b.lock);
        // Lets the owner's SetClipboardData through although the reader, not the owner, has the
        // clipboard open.
        b.rendering = format;
    }
    // An owner whose thread is stuck (perhaps waiting for us) must not hang the reader:
    // past the timeout the format has no data.
    DWORD_PTR ignored = 0;
    const bool answered
        = SendMessageTimeoutW(owner, WM_RENDERFORMAT, format, 0, SMTO_ABORTIFHUNG, kRenderTimeoutMs, &ignored) != FALSE;
    std::lock_guard g(b.lock);
    // Also ends the exception after a timeout: an owner that answers late needs an open clipboard
    // to store its data.
    b.rendering = 0;
    // The message carries no data back. The owner is expected to have filled the entry through
    // SetClipboardData; if it did not, this returns null.
    Entry* e = FindEntry(b, format);
    return answered && e ? e->data : nullptr;
}

HANDLE Materialize(UINT format)
{
    auto& b = B();
    UINT from = 0;
    {
        std::lock_guard g(b.lock);
        // `from` stays 0 when the format has an entry, since the second test is then skipped; a
        // nonzero value means a conversion is needed.
        if (!FindEntry(b, format) && (from = SynthesisSource(b, format)) == 0)
            return nullptr;
    }
    if (!from)
        return FillEntry(format);
    // The source may itself be a promise. Reading CF_TEXT when the owner promised CF_UNICODETEXT
    // first has the owner render the Unicode text, then converts it.
    if (!FillEntry(from))
        return nullptr;
    std::lock_guard g(b.lock);
    // Another thread may have added the format while the lock was free; its handle is used instead
    // of making a second one.
    if (Entry* e = FindEntry(b, format))
        return e->data;
    Entry* src = FindEntry(b, from);
    HANDLE made = src ? Synthesize(format, from, src->data) : nullptr;
    // Kept as an entry, so the next read gets the same handle and emptying the clipboard frees it.
    // `changed` and `sequence` are left alone because the content is the same.
    if (made)
        b.entries.push_back(Entry { format, made, false });
    return made;
}

// Registered outside the board's lock on first use (the atom table has a lock of its own).
UINT DropEffectFormat()
{
    static const UINT format = RegisterClipboardFormatW(u"Preferred DropEffect");
    return format;
}

void ApplyDesktopTakeover(Board& b, const std::vector<UINT>& formats, HWND& oldOwner, std::vector<Entry>& freed)
{
    // The old owner and entries are handed out so that the caller can send the message and free
    // the data after unlocking.
    oldOwner = b.owner;
    freed = std::move(b.entries);
    b.entries.clear();
    // Besides the shared formats the desktop may say whether its file list was cut.
    for (UINT f : formats)
        if (user::IsSharedClipboardFormat(f) || f == DropEffectFormat())
            b.entries.push_back(Entry { f, nullptr, true });
    b.owner = nullptr;
    b.desktopOwned = true;
    ++b.sequence;
}

} // namespace

namespace user {

void SetClipboardProvider(std::shared_ptr<ClipboardProvider> provider)
{
    std::lock_guard g(B().lock);
    B().provider = std::move(provider);
}

// The filter for all traffic with the desktop: formats taken over, published on close, and read by
// other programs.
bool IsSharedClipboardFormat(UINT format)
{
    return format == CF_UNICODETEXT || format == CF_DIB || format == CF_HDROP;
}

void ClipboardTakenByDesktop(const std::vector<UINT>& formats)
{
    auto& b = B();
    HWND oldOwner = nullptr;
    std::vector<Entry> freed;
    // Called for its side effect: it registers the format now, so ApplyDesktopTakeover finds it
    // ready and does not take the atom table's lock under the board's.
    DropEffectFormat();
    {
        std::lock_guard g(b.lock);
        DropStaleOpen(b);
        if (b.open) {
            // Whoever has the clipboard open keeps a stable view. CloseClipboard applies the list,
            // EmptyClipboard discards it, and a newer takeover replaces it.
            b.pendingDesktop = formats;
            return;
        }
        ApplyDesktopTakeover(b, formats, oldOwner, freed);
    }
    // Does not wait for an owner on another thread, unlike the SendMessageW calls in
    // CloseClipboard and EmptyClipboard.
    if (oldOwner && IsWindow(oldOwner))
        SendNotifyMessageW(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAll(freed);
}

std::optional<std::vector<BYTE>> ReadSharedClipboardFormat(UINT format)
{
    if (!IsSharedClipboardFormat(format))
        return std::nullopt;
    {
        std::lock_guard g(B().lock);
        if (B().desktopOwned)
            return std::nullopt; // another program's data: not ours to answer
        if (!FindEntry(B(), format) && !SynthesisSource(B(), format))
            return std::nullopt;
    }
    // Materialize takes the lock itself, so the block above has to release it first.
    HANDLE h = Materialize(format);
    if (!h)
        return std::nullopt;
    std::lock_guard g(B().lock);
    if (!FindEntry(B(), format))
        return std::nullopt;
    return BytesOfGlobal(h);
}

} // namespace user

BOOL OpenClipboard(HWND owner)
{
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto& b = B();
    std::lock_guard g(b.lock);
    DropStaleOpen(b);
    // The same thread may open again with the same window. Openings are not counted: one
    // CloseClipboard ends them all.
    if (b.open && (b.openThread != GetCurrentThreadId() || b.openWindow != owner)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Only a fresh opening resets this; opening again must not forget changes still to be
    // published.
    if (!b.open)
        b.changed = false;
    b.open = true;
    b.openThread = GetCurrentThreadId();
    b.openWindow = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    auto& b = B();
    std::shared_ptr<user::ClipboardProvider> provider;
    std::vector<UINT> shared;
    HWND oldOwner = nullptr;
    std::vector<Entry> freed;
    {
        std::lock_guard g(b.lock);
        if (!OpenedByCaller(b)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        b.open = false;
        b.openWindow = nullptr;
        b.openThread = 0;
        // A takeover that waited for this close replaces the entries, including any added during
        // the opening, and nothing is published.
        if (b.pendingDesktop) {
            ApplyDesktopTakeover(b, *b.pendingDesktop, oldOwner, freed);
            // Only after the call, which reads the list by reference.
            b.pendingDesktop.reset();
            b.changed = false;
        } else if (b.changed && b.provider) {
            provider = b.provider;
            // Collects format numbers only. Promised formats are listed too, and nothing is
            // rendered for it here.
            for (UINT f : AvailableFormats(b))
                if (user::IsSharedClipboardFormat(f))
                    shared.push_back(f);
        }
        b.changed = false;
    }
    if (oldOwner && IsWindow(oldOwner))
        SendMessageW(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAll(freed);
    if (provider)
        provider->Publish(shared);
    return TRUE;
}

BOOL EmptyClipboard()
{
    auto& b = B();
    HWND oldOwner = nullptr;
    {
        std::lock_guard g(b.lock);
        if (!OpenedByCaller(b)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        // The lock ends here because the old owner may call clipboard functions while it handles
        // the message below.
        oldOwner = b.owner;
    }
    // The old owner frees what it kept for the clipboard (private formats, delayed data).
    if (oldOwner && IsWindow(oldOwner))
        SendMessageW(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    std::vector<Entry> freed;
    {
        std::lock_guard g(b.lock);
        freed = std::move(b.entries);
        b.entries.clear();
        // Emptying is what confers ownership. After OpenClipboard(nullptr) the owner is null, and
        // SetClipboardData then refuses promises.
        b.owner = b.openWindow;
        b.desktopOwned = false;
        b.changed = true;
        // The caller's new content is later than the waiting takeover, so the takeover is dropped.
        b.pendingDesktop.reset();
        ++b.sequence;
    }
    FreeAll(freed);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    if (format == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& b = B();
    HANDLE replaced = nullptr;
    {
        std::lock_guard g(b.lock);
        // The owner may answer WM_RENDERFORMAT without opening the clipboard.
        bool rendering = b.rendering == format && data;
        if (!rendering && !OpenedByCaller(b)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
        if (!data && !b.owner) {
            // Delayed rendering needs an owner to ask.
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
        // Setting a format again replaces it in place and keeps its position in the enumeration.
        // Passing the handle already stored must not free it, hence the comparison.
        if (Entry* e = FindEntry(b, format)) {
            if (e->data != data)
                replaced = e->data;
            e->data = data;
            e->desktop = false;
        } else {
            b.entries.push_back(Entry { format, data, false });
        }
        // Filling a promise is not new content: it neither raises the sequence number nor causes a
        // publish.
        if (!rendering) {
            b.changed = true;
            ++b.sequence;
        }
    }
    FreeData(format, replaced);
    // On success the clipboard owns the handle and the caller must not free it. The null returns
    // above leave it with the caller, but null is also what a successful promise returns.
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    {
        std::lock_guard g(B().lock);
        if (!OpenedByCaller(B())) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
    }
    HANDLE h = Materialize(format);
    if (!h)
        SetLastError(ERROR_NOT_FOUND);
    // The handle still belongs to the clipboard: callers copy from it and do not free it, and it
    // lasts until the format is replaced or the clipboard emptied.
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    std::lock_guard g(B().lock);
    // Needs no open clipboard and renders nothing, so a promised format counts even if its owner
    // later fails to deliver.
    return FindEntry(B(), format) || SynthesisSource(B(), format) ? TRUE : FALSE;
}

UINT EnumClipboardFormats(UINT format)
{
    std::lock_guard g(B().lock);
    if (!OpenedByCaller(B())) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    auto formats = AvailableFormats(B());
    // An end of list also returns 0; the cleared error code tells it from a failure. With only
    // CF_UNICODETEXT set, the calls give 13, 1, 7, then 0.
    SetLastError(ERROR_SUCCESS);
    if (format == 0)
        return formats.empty() ? 0 : formats.front();
    auto it = std::find(formats.begin(), formats.end(), format);
    // A format that is not in the list ends the enumeration just as the last one does.
    if (it == formats.end() || ++it == formats.end())
        return 0;
    return *it;
}

int CountClipboardFormats()
{
    std::lock_guard g(B().lock);
    // Counts convertible formats as well, matching EnumClipboardFormats: CF_UNICODETEXT alone
    // counts as 3.
    return static_cast<int>(AvailableFormats(B()).size());
}

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Uses the window manager's lock, which guards the atom names, and not the board's.
    user::detail::Guard g(user::detail::Lock());
    return user::detail::AddAtom(name);
}

int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    user::detail::Guard g(user::detail::Lock());
    auto& names = user::detail::S().atomNames;
    // The range is checked before the cast to a 16-bit ATOM; otherwise 0x1C001 would be cut to
    // 0xC001 and find another format's name.
    auto it = format >= 0xC000 && format <= 0xFFFF ? names.find(static_cast<ATOM>(format)) : names.end();
    if (it == names.end()) {
        buffer[0] = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Leaves room for the terminator: a 10-character name with maxCount 8 is cut to 7, and 7 is
    // returned.
    int n = std::min(static_cast<int>(it->second.size()), maxCount - 1);
    std::copy_n(it->second.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

HWND GetClipboardOwner()
{
    std::lock_guard g(B().lock);
    // A destroyed owner is reported as none, though the field itself is left as it is.
    return B().owner && IsWindow(B().owner) ? B().owner : nullptr;
}

HWND GetOpenClipboardWindow()
{
    std::lock_guard g(B().lock);
    DropStaleOpen(B());
    // Null has two meanings: the clipboard is closed, or it was opened without a window.
    return B().open ? B().openWindow : nullptr;
}

DWORD GetClipboardSequenceNumber()
{
    std::lock_guard g(B().lock);
    return B().sequence;
}
