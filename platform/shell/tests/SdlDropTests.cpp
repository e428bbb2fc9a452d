// Files dropped from another program through the sdl backend reach a registered OLE target.

#include "ole2.h"
#include "shellapi.h"
#include "usertest_paint.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A drop target that accepts copies and records the file names and the point it was given. The
// test owns it on the stack, so the reference count is kept but reaching zero deletes nothing.
class FileTarget : public IDropTarget {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Keeps only the copy bit of the effects on offer; an offer without copy ends as no effect.
    HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override
    {
        FORMATETC f { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        STGMEDIUM m {};
        if (data->GetData(&f, &m) == S_OK) {
            auto drop = static_cast<HDROP>(m.hGlobal);
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                // Room for 259 characters and the terminator; a longer name would be cut.
                WCHAR name[260];
                DragQueryFileW(drop, i, name, 260);
                files.push_back(name);
            }
            // The receiver has to release the medium. The names were copied into files before
            // this, so they outlive it.
            ReleaseStgMedium(&m);
        }
        at = pt;
        *effect = DROPEFFECT_COPY;
        // Set even if no file list could be read, so the waiting loop ends at once and the
        // comparison of names reports the failure.
        dropped = true;
        return S_OK;
    }
    ULONG refs { 1 };
    bool dropped { false };
    std::vector<std::u16string> files;
    POINTL at {};
};

TEST(SdlDrop, FilesFromAnotherProgramBecomeAnOleDropWithAFileList)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || std::string(user::Backend().Name()) != "sdl")
        GTEST_SKIP() << "no sdl display";
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    HWND top = CreateWindowExW(
        0, u"Static", u"", WS_POPUP | WS_VISIBLE, 40, 40, 200, 100, nullptr, nullptr, nullptr, nullptr);
    FileTarget target;
    ASSERT_EQ(RegisterDragDrop(top, &target), S_OK);
    uint32_t shown = 0;
    ASSERT_TRUE(user::test::BackendPixel(top, 1, 1, shown)); // the native window exists by now
    SDL_Window* native = nullptr;
    // SDL events address windows by SDL's own id, not by HWND, so ids 1 to 63 are tried until one
    // belongs to a shown window.
    for (Uint32 id = 1; id < 64 && !native; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)
            native = w;
    ASSERT_NE(native, nullptr);
    // The null entry becomes the SDL_DROPBEGIN event that opens the sequence. The cast gives the
    // list a single element type, const char*.
    for (const char* file : { static_cast<const char*>(nullptr), "/tmp/첫 사진.jpg", "/tmp/b.png" }) {
        SDL_Event ev {};
        ev.type = file ? SDL_DROPFILE : SDL_DROPBEGIN;
        ev.drop.windowID = SDL_GetWindowID(native);
        // In SDL2 the receiver of a drop event frees the name with SDL_free, so it has to come
        // from SDL's allocator.
        ev.drop.file = file ? SDL_strdup(file) : nullptr;
        SDL_PushEvent(&ev);
    }
    SDL_Event complete {};
    complete.type = SDL_DROPCOMPLETE;
    complete.drop.windowID = SDL_GetWindowID(native);
    SDL_PushEvent(&complete);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!target.dropped && std::chrono::steady_clock::now() < deadline) {
        // The wait is limited to 20 ms so that the deadline is checked again even when no message
        // arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    ASSERT_TRUE(target.dropped);
    EXPECT_EQ(target.files, (std::vector<std::u16string> { u"/tmp/첫 사진.jpg", u"/tmp/b.png" }));
    RECT r;
    GetWindowRect(top, &r);
    // The pushed events carry no position, so the test asks only that the reported screen point
    // lies within the window.
    EXPECT_TRUE(PtInRect(&r, POINT { target.at.x, target.at.y }));
    // The registration refers to a target on this stack frame, so it is withdrawn before the
    // function returns.
    EXPECT_EQ(RevokeDragDrop(top), S_OK);
    DestroyWindow(top);
    user::test::BackendPixel(top, 0, 0, shown); // lets the display thread finish with the window
    OleUninitialize();
}

} // namespace
