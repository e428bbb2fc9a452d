/*
 * Exercises file drops from the memory block up to the windows that receive them. The first tests
 * build and parse DROPFILES blocks directly and carry one over the clipboard. The ExternalDrop
 * tests then give paths to user::DeliverDroppedFiles, pump the queue, and look at what reached
 * either DropProc, through g_dropped and g_dropPoint, or a RecordingTarget. Other tests run
 * DoDragDrop with small stub sources whose messages must be queued before the call, because it
 * does not return until the drag ends. Storage media, format enumeration, OLE registration and the
 * drag helper are checked for ownership and refusals.
 */
#include "ole2.h"
#include "shellapi.h"
#include "shobjidl.h"
#include "usertest.h"

#include "winmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the whole block, with GlobalSize as its length, so a test can compare sizes as well as
// contents. The lock is held just for the copy, and the caller still owns the block.
std::vector<BYTE> Bytes(HGLOBAL block)
{
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    std::vector<BYTE> out(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

// Returns an unlocked block that the caller must free or hand to something that frees it.
HGLOBAL BlockOf(const std::vector<BYTE>& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

TEST(DropFiles, LayoutIsAHeaderThenDoubleNullUtf16Names)
{
    // The Korean name makes sure that lengths are counted in UTF-16 units and not in bytes of some
    // narrower encoding.
    HGLOBAL block = user::MakeDropFiles({ u"/tmp/a.jpg", u"/사진/b.png" }, POINT { 7, 9 });
    ASSERT_NE(block, nullptr);
    const std::vector<BYTE> bytes = Bytes(block);
    using namespace std::string_literals;
    // The s suffix keeps the embedded nulls, which a plain literal would lose at the first one.
    // The names take 10 + 1 + 9 + 2 = 22 units, so the block must be 20 + 44 = 64 bytes.
    const std::u16string expectedNames = u"/tmp/a.jpg\0/사진/b.png\0\0"s;
    ASSERT_EQ(bytes.size(), 20 + expectedNames.size() * 2);
    DROPFILES header;
    // Copied out instead of cast, since a byte vector promises nothing about holding a DROPFILES
    // object. The 20 bytes are a DWORD, a POINT and two BOOLs.
    std::memcpy(&header, bytes.data(), 20);
    EXPECT_EQ(header.pFiles, 20u);
    EXPECT_EQ(header.pt.x, 7);
    EXPECT_EQ(header.pt.y, 9);
    EXPECT_EQ(header.fNC, FALSE);
    EXPECT_EQ(header.fWide, TRUE);
    EXPECT_EQ(std::memcmp(bytes.data() + 20, expectedNames.data(), expectedNames.size() * 2), 0);

    auto drop = static_cast<HDROP>(block);
    // Index 0xFFFFFFFF asks for the number of files. With a real index and a null buffer the call
    // returns the name's length without its terminator, here 9.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 9u);
    WCHAR buffer[32];
    EXPECT_EQ(DragQueryFileW(drop, 1, buffer, 32), 9u);
    EXPECT_EQ(std::u16string(buffer), u"/사진/b.png");
    // A short buffer gets what fits and a terminator.
    EXPECT_EQ(DragQueryFileW(drop, 0, buffer, 5), 4u);
    EXPECT_EQ(std::u16string(buffer), u"/tmp");
    // The two names have indexes 0 and 1, so 2 is the first one out of range and yields 0.
    EXPECT_EQ(DragQueryFileW(drop, 2, buffer, 32), 0u);
    POINT pt {};
    EXPECT_TRUE(DragQueryPoint(drop, &pt));
    EXPECT_EQ(pt.x, 7);
    // DragFinish frees the block, so there is no GlobalFree here and neither drop nor block may be
    // used afterwards.
    DragFinish(drop);
}

TEST(DropFiles, ReadsAnsiBlocksAndStopsAtTheEndOfABrokenOne)
{
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        std::vector<std::u16string> names;
    };
    // Builds just the 20 header bytes; the offset is written as given, even when it points outside
    // the block or into the header.
    auto header = [](DWORD offset, BOOL wide) {
        DROPFILES h { offset, { 0, 0 }, FALSE, wide };
        std::vector<BYTE> b(20);
        std::memcpy(b.data(), &h, 20);
        return b;
    };
    auto with = [](std::vector<BYTE> b, const std::vector<BYTE>& tail) {
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // In the gap case the offset 24 skips four filler bytes after the 20-byte header. An
    // unterminated list ends with the block, so 'x', 'y' still gives one name. With three bytes of
    // wide text only one whole unit exists, and the odd byte is dropped. An offset of 40 in a
    // 20-byte block, an offset of 4, and a block of 12 bytes each give an empty list.
    const Case cases[] = {
        { "ansi", with(header(20, FALSE), { 'a', 0, 'b', 'c', 0, 0 }), { u"a", u"bc" } },
        { "names after a gap", with(header(24, TRUE), { 0, 0, 0, 0, 'x', 0, 0, 0, 0, 0 }), { u"x" } },
        { "no terminator", with(header(20, TRUE), { 'x', 0, 'y', 0 }), { u"xy" } },
        { "odd byte at the end", with(header(20, TRUE), { 'x', 0, 'y' }), { u"x" } },
        { "offset past the end", header(40, TRUE), {} },
        { "offset inside the header", with(header(4, TRUE), { 0, 0 }), {} },
        { "short header", std::vector<BYTE>(12), {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(user::ReadDropFiles(c.bytes.data(), c.bytes.size()), c.names) << c.what;
        // The same bytes go through a global handle too, so DragQueryFileW has to agree with
        // ReadDropFiles on the count for broken blocks as well.
        HGLOBAL block = BlockOf(c.bytes);
        EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(block), 0xFFFFFFFF, nullptr, 0), c.names.size()) << c.what;
        GlobalFree(block);
    }
}

TEST(DropFiles, TravelOnTheClipboard)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Once SetClipboardData succeeds the clipboard owns the block, so the test must not free it.
    ASSERT_NE(SetClipboardData(CF_HDROP, user::MakeDropFiles({ u"/a", u"/b c" })), nullptr);
    CloseClipboard();

    ASSERT_TRUE(OpenClipboard(nullptr));
    // This handle still belongs to the clipboard. It is read but not passed to DragFinish, and it
    // is not to be used after EmptyClipboard.
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_NE(drop, nullptr);
    WCHAR name[16];
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    DragQueryFileW(drop, 1, name, 16);
    EXPECT_EQ(std::u16string(name), u"/b c");
    EmptyClipboard();
    CloseClipboard();
}

TEST(OleMedia, ReleaseFreesOrHandsToTheReleaseObjectAndDuplicateCopies)
{
    // Lives on the stack, so Release just counts down and never deletes. Starting at 1, a single
    // Release shows as 0.
    class Counted : public IUnknown {
    public:
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override { return --refs; }
        ULONG refs { 1 };
    } owner;

    HGLOBAL block = BlockOf({ 1, 2, 3 });
    HANDLE copy = OleDuplicateData(block, CF_DIB, 0);
    ASSERT_NE(copy, nullptr);
    // A different handle with equal contents proves a real copy, which lets the original and the
    // copy be released in different ways below.
    EXPECT_NE(copy, block);
    EXPECT_EQ(Bytes(static_cast<HGLOBAL>(copy)), (std::vector<BYTE> { 1, 2, 3 }));

    STGMEDIUM medium {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    // With a release object set, ReleaseStgMedium calls its Release and leaves the memory alone.
    // The count goes from 1 to 0 while block stays valid.
    medium.pUnkForRelease = &owner;
    ReleaseStgMedium(&medium);
    EXPECT_EQ(owner.refs, 0u);
    EXPECT_EQ(medium.tymed, DWORD(TYMED_NULL));
    GlobalFree(block); // still ours: the release object was told instead

    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = static_cast<HGLOBAL>(copy);
    // Clearing the release object is what makes the next ReleaseStgMedium free the memory itself.
    medium.pUnkForRelease = nullptr;
    ReleaseStgMedium(&medium); // frees the copy (ASan would see a leak otherwise)
    EXPECT_EQ(medium.hGlobal, nullptr);
    EXPECT_EQ(OleDuplicateData(nullptr, CF_HDROP, 0), nullptr);
}

// A target that records what it was told.
class RecordingTarget : public IDropTarget {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Counts without deleting, because the targets are locals of the tests. The count starts at 1
    // for the test itself, so 2 means that one registration holds a reference.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    // Reads everything it needs from the data during the call and keeps copies, so the tests can
    // inspect them after the drop is over. It narrows the effect to copy.
    HRESULT DragEnter(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override
    {
        calls.push_back("enter");
        FORMATETC f { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        STGMEDIUM m {};
        if (data->GetData(&f, &m) == S_OK) {
            files = user::ReadDropFiles(m.hGlobal);
            // The names have already been copied into files, so the medium can go. Without this
            // the block handed out by GetData would leak.
            ReleaseStgMedium(&m);
        }
        IEnumFORMATETC* formats = nullptr;
        if (data->EnumFormatEtc(DATADIR_GET, &formats) == S_OK) {
            FORMATETC one {};
            // Next may be given a null count because one element is asked for at a time. The loop
            // ends at the first result that is not S_OK.
            while (formats->Next(1, &one, nullptr) == S_OK)
                offered.push_back(one);
            formats->Release();
        }
        // After the loop above, formats still holds the released pointer. The test for null
        // therefore passes only if the refused call also cleared its out parameter. The call has
        // to stand left of && so that it runs first.
        setRefused = data->EnumFormatEtc(DATADIR_SET, &formats) == E_NOTIMPL && !formats;
        at = pt;
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
    HRESULT DragLeave() override
    {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        calls.push_back("drop");
        // Keeps the effect as it was on entry to Drop; the value is left unchanged for the caller.
        dropEffect = *effect;
        return S_OK;
    }
    ULONG refs { 1 };
    std::vector<std::string> calls;
    std::vector<std::u16string> files;
    std::vector<FORMATETC> offered;
    bool setRefused { false };
    POINTL at {};
    DWORD dropEffect { 0 };
};

LRESULT CALLBACK DropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Filled by DropProc and emptied in SetUp, so an empty list after pumping means that no
// WM_DROPFILES arrived in the current test.
std::vector<std::u16string> g_dropped;
POINT g_dropPoint {};

LRESULT CALLBACK DropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message hands over the block in wParam. Names and point must be read before DragFinish,
    // which frees it.
    if (message == WM_DROPFILES) {
        auto drop = reinterpret_cast<HDROP>(wParam);
        g_dropped = user::ReadDropFiles(reinterpret_cast<HGLOBAL>(drop));
        DragQueryPoint(drop, &g_dropPoint);
        DragFinish(drop);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Gives each test a popup at screen (100, 100) and a child at (10, 10) inside it. The child covers
// screen 110 to 209 both ways, so the point (130, 130) used by the tests lies on the child.
class ExternalDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SUCCEEDED also lets S_FALSE through, which OleInitialize returns when the thread was
        // initialized already.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DropProc;
        wc.lpszClassName = u"DropFilesTest";
        // The result is not checked: the class outlives a single test, so registering it again for
        // the next one may fail without harm.
        RegisterClassExW(&wc);
        top = CreateWindowExW(
            0, u"DropFilesTest", u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
        child = CreateWindowExW(
            0, u"DropFilesTest", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, nullptr, nullptr, nullptr);
        g_dropped.clear();
    }
    void TearDown() override
    {
        // Destroying the parent destroys the child with it. This comes before OleUninitialize so
        // that the windows go while OLE is still up.
        DestroyWindow(top);
        OleUninitialize();
    }
    // Drains the queue without waiting. A drop on a registered target happens in here and not in
    // DeliverDroppedFiles.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    HWND top {};
    HWND child {};
};

TEST_F(ExternalDrop, GoesToWindowsThatAcceptFilesAsWmDropFiles)
{
    // Neither window accepts files yet and no target is registered, so there is nobody to deliver
    // to.
    EXPECT_FALSE(user::DeliverDroppedFiles(top, POINT { 130, 130 }, { u"/x.jpg" }));
    DragAcceptFiles(top, TRUE);
    EXPECT_TRUE(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Dropped on the child: its accepting parent gets the files, the point in its own client area.
    ASSERT_TRUE(user::DeliverDroppedFiles(top, POINT { 130, 130 }, { u"/x.jpg", u"/y.png" }));
    Pump();
    EXPECT_EQ(g_dropped, (std::vector<std::u16string> { u"/x.jpg", u"/y.png" }));
    // The popup has no frame, so 130 - 100 = 30 in its client area. Relative to the child it would
    // have been 20.
    EXPECT_EQ(g_dropPoint.x, 30);
    EXPECT_EQ(g_dropPoint.y, 30);
    DragAcceptFiles(top, FALSE);
    EXPECT_FALSE(GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(ExternalDrop, GoesToARegisteredTargetAsADropWithAFileList)
{
    // The window accepts files as well as having a target, so this test also settles which of the
    // two wins.
    DragAcceptFiles(top, TRUE);
    RecordingTarget target;
    ASSERT_EQ(RegisterDragDrop(top, &target), S_OK);
    EXPECT_EQ(target.refs, 2u);
    // The refused second registration must not keep a reference: the count is back at 1 after a
    // single revoke below.
    EXPECT_EQ(RegisterDragDrop(top, &target), DRAGDROP_E_ALREADYREGISTERED);
    ASSERT_TRUE(user::DeliverDroppedFiles(top, POINT { 130, 130 }, { u"/x.jpg" }));
    EXPECT_TRUE(target.calls.empty()); // delivered on the window's thread
    Pump();
    EXPECT_EQ(target.calls, (std::vector<std::string> { "enter", "drop" }));
    EXPECT_EQ(target.files, (std::vector<std::u16string> { u"/x.jpg" }));
    // The data lists the one format it gives, and nothing to set.
    ASSERT_EQ(target.offered.size(), 1u);
    EXPECT_EQ(target.offered[0].cfFormat, CF_HDROP);
    EXPECT_EQ(target.offered[0].tymed, DWORD(TYMED_HGLOBAL));
    EXPECT_EQ(target.offered[0].dwAspect, DWORD(DVASPECT_CONTENT));
    EXPECT_TRUE(target.setRefused);
    // A target gets the point in screen coordinates, unlike WM_DROPFILES, where the same point
    // arrived as 30.
    EXPECT_EQ(target.at.x, 130);
    // Drop is offered all three effects again, although DragEnter had cut its own down to copy.
    EXPECT_EQ(target.dropEffect, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    EXPECT_TRUE(g_dropped.empty()); // not also as WM_DROPFILES
    // The target is a local and the window lives until TearDown, so the registration has to be
    // revoked before the test body ends.
    EXPECT_EQ(RevokeDragDrop(top), S_OK);
    EXPECT_EQ(target.refs, 1u);
    EXPECT_EQ(RevokeDragDrop(top), DRAGDROP_E_NOTREGISTERED);
}

// Registered inside a registered window, the nearer target takes the drop, alone.
TEST_F(ExternalDrop, TheNearestRegisteredTargetTakesTheDrop)
{
    RecordingTarget inner;
    RecordingTarget outer;
    ASSERT_EQ(RegisterDragDrop(child, &inner), S_OK);
    ASSERT_EQ(RegisterDragDrop(top, &outer), S_OK);
    // The point lies on the child, inside both registered windows. Top is passed as the window,
    // yet the target is looked up from the child outwards.
    ASSERT_TRUE(user::DeliverDroppedFiles(top, POINT { 130, 130 }, { u"/x.jpg" }));
    Pump();
    EXPECT_EQ(inner.calls, (std::vector<std::string> { "enter", "drop" }));
    EXPECT_TRUE(outer.calls.empty());
    EXPECT_EQ(RevokeDragDrop(child), S_OK);
    EXPECT_EQ(RevokeDragDrop(top), S_OK);
    EXPECT_EQ(inner.refs, 1u);
    EXPECT_EQ(outer.refs, 1u);
}

// Data nobody reads: the drag below has no target.
class NoData : public IDataObject {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // A constant count is enough, since the object is a local of the test and must not be
    // destroyed through Release.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

// Records what each QueryContinueDrag was told and cancels on Escape.
class EscapeSource : public IDropSource {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL escape, DWORD) override
    {
        escapes.push_back(escape);
        // The call in progress is already in the list, so the fifth one cancels even without
        // Escape. That keeps a missed Escape from hanging the test.
        return escape || escapes.size() >= 5 ? DRAGDROP_S_CANCEL : S_OK;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
    std::vector<BOOL> escapes;
};

// Only Escape going down is an escape: its release and other keys are not.
TEST_F(ExternalDrop, OnlyEscapeGoingDownCancelsADrag)
{
    NoData data;
    EscapeSource source;
    const DWORD thread = GetCurrentThreadId();
    ASSERT_TRUE(PostThreadMessageW(thread, WM_KEYUP, VK_ESCAPE, 0));
    ASSERT_TRUE(PostThreadMessageW(thread, WM_KEYDOWN, 'A', 0));
    ASSERT_TRUE(PostThreadMessageW(thread, WM_KEYDOWN, VK_ESCAPE, 0));
    // 77 is no result the drag could give here, so DROPEFFECT_NONE afterwards shows that
    // DoDragDrop wrote the value.
    DWORD effect = 77;
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    // Three messages give four calls, and just the last reports Escape. Four is below the limit of
    // five in EscapeSource, so the cancel came from the key and not from the limit.
    EXPECT_EQ(source.escapes, (std::vector<BOOL> { FALSE, FALSE, FALSE, TRUE }));
    EXPECT_EQ(DoDragDrop(nullptr, &source, DROPEFFECT_COPY, &effect), E_INVALIDARG);

    // A quit message ends the drag and is put back for the loop outside.
    source.escapes.clear();
    PostQuitMessage(3);
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    // The single FALSE shows that the source did not cancel; the quit message did.
    EXPECT_EQ(source.escapes, (std::vector<BOOL> { FALSE }));
    MSG quit {};
    // Taking WM_QUIT out checks that it was put back and also keeps it from reaching later tests
    // on this thread. The exit code 3 identifies it as the one posted above.
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 3u);
}

// Ends the drag at its first look, noting whether the drag's picture was up.
class PictureWatch : public IDropSource {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL, DWORD) override
    {
        // Looks for a window by class name at the moment of the call, since the picture is
        // expected only while the drag runs. Cancelling at once limits each drag to one look.
        pictureShown = FindWindowW(u"GlimmoraDragPicture", nullptr) != nullptr;
        return DRAGDROP_S_CANCEL;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
    bool pictureShown { false };
};

// The picture given to the drag helper shows while a drag of its data runs, and goes with the
// helper.
TEST_F(ExternalDrop, TheDragPictureLastsAsLongAsItsHelper)
{
    NoData data;
    void* raw = nullptr;
    ASSERT_EQ(
        CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper, &raw), S_OK);
    auto* helper = static_cast<IDragSourceHelper*>(raw);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(bitmap);
    // An 8 by 8 picture held at its middle, (4, 4), with magenta as the colour key.
    SHDRAGIMAGE image { { 8, 8 }, { 4, 4 }, bitmap, RGB(255, 0, 255) };
    ASSERT_EQ(helper->InitializeFromBitmap(&image, &data), S_OK);

    PictureWatch source;
    DWORD effect = 0;
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, 'A', 0));
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_TRUE(source.pictureShown);
    // The picture's window goes when the drag ends, even though the helper still holds the
    // picture.
    EXPECT_EQ(FindWindowW(u"GlimmoraDragPicture", nullptr), nullptr);

    helper->Release();
    // Set to true first, so that false afterwards can only come from QueryContinueDrag having run
    // and found no window.
    source.pictureShown = true;
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, 'A', 0));
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_FALSE(source.pictureShown);
    // The bitmap is still the test's to delete, and it goes after the helper that was given it.
    DeleteObject(bitmap);
}

TEST(OleFormats, StandardEnumeratorStepsSkipsResetsAndClones)
{
    const FORMATETC given[] = { { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL },
        { CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL },
        { CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL } };
    IEnumFORMATETC* e = nullptr;
    ASSERT_EQ(SHCreateStdEnumFmtEtc(3, given, &e), S_OK);
    FORMATETC got[4] {};
    // Starts at a value that Next cannot produce here, so the check shows that the count was
    // written.
    ULONG fetched = 99;
    EXPECT_EQ(e->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[1].cfFormat, CF_UNICODETEXT);
    IEnumFORMATETC* copy = nullptr;
    // Made after two of three elements were taken, so the clone stands at the third, CF_DIB,
    // whatever the original does next.
    ASSERT_EQ(e->Clone(&copy), S_OK);
    // Asking for more than is left gives what is left and S_FALSE.
    EXPECT_EQ(e->Next(4, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_DIB);
    EXPECT_EQ(e->Next(1, got, nullptr), S_FALSE);
    EXPECT_EQ(e->Next(2, got, nullptr), E_INVALIDARG) << "more than one needs a count";
    // The clone goes on from where it was made.
    EXPECT_EQ(copy->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_DIB);
    EXPECT_EQ(e->Reset(), S_OK);
    // Skipping exactly to the end still counts as success; one step more gives S_FALSE.
    EXPECT_EQ(e->Skip(3), S_OK);
    EXPECT_EQ(e->Skip(1), S_FALSE);
    e->Reset();
    // Skipping 5 of 3 stops at the end and does not wrap round, so the following Next finds
    // nothing.
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(e->Next(1, got, nullptr), S_FALSE);
    e->Release();
    copy->Release();
    EXPECT_EQ(SHCreateStdEnumFmtEtc(1, nullptr, &e), E_INVALIDARG);
}

// Uses no fixture, because the first registration must be tried on a thread where OLE is not
// initialized.
TEST(OleRegistration, NeedsOleAndAWindow)
{
    RecordingTarget target;
    HWND hwnd = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(RegisterDragDrop(hwnd, &target), CO_E_NOTINITIALIZED);
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    // S_FALSE is a success too and has to be balanced, hence the two OleUninitialize calls further
    // down.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    EXPECT_EQ(RegisterDragDrop(hwnd, nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterDragDrop(reinterpret_cast<HWND>(0x7777), &target), DRAGDROP_E_INVALIDHWND);
    // A window destroyed without revoking lets its target go.
    ASSERT_EQ(RegisterDragDrop(hwnd, &target), S_OK);
    DestroyWindow(hwnd);
    HWND other = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(RegisterDragDrop(other, &target), S_OK);
    // One reference is the test's and one is the registration of other. A reference still held for
    // the destroyed window would make it 3.
    EXPECT_EQ(target.refs, 2u);
    EXPECT_EQ(RevokeDragDrop(other), S_OK);
    DestroyWindow(other);
    OleUninitialize();
    OleUninitialize();

    void* helper = nullptr;
    EXPECT_EQ(
        CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper, &helper), S_OK);
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(static_cast<IDropTargetHelper*>(helper)->DragEnter(nullptr, nullptr, nullptr, 0), S_OK);
    static_cast<IDropTargetHelper*>(helper)->Release();
    // An interface id stands in the place of a class id, so no class can be found. Helper still
    // holds the pointer released above, and the null check shows that the failed call cleared it.
    EXPECT_EQ(
        CoCreateInstance(IID_IDropTarget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &helper), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(helper, nullptr);
}

// The drag helper takes a picture only with an image, data, a bitmap and a size of at least one
// pixel each way; a refused picture is not kept.
TEST_F(ExternalDrop, TheDragHelperRefusesAPictureWithoutEachPart)
{
    NoData data;
    void* raw = nullptr;
    ASSERT_EQ(
        CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper, &raw), S_OK);
    auto* helper = static_cast<IDragSourceHelper*>(raw);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(helper->InitializeFromBitmap(nullptr, &data), E_INVALIDARG);
    struct Case {
        const char* name;
        SIZE size;
        bool withBitmap, withData;
        HRESULT result;
    };
    // Each case spoils one part and leaves the others good, so the refusal can be put down to that
    // part.
    const Case cases[] = {
        { "no data", { 8, 8 }, true, false, E_INVALIDARG },
        { "no bitmap", { 8, 8 }, false, true, E_INVALIDARG },
        { "no width", { 0, 8 }, true, true, E_INVALIDARG },
        { "no height", { 8, 0 }, true, true, E_INVALIDARG },
        { "negative width", { -1, 8 }, true, true, E_INVALIDARG },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHDRAGIMAGE image { c.size, { 0, 0 }, c.withBitmap ? bitmap : nullptr, RGB(255, 0, 255) };
        EXPECT_EQ(helper->InitializeFromBitmap(&image, c.withData ? &data : nullptr), c.result);
    }
    // Nothing was kept: a drag of the data shows no picture.
    PictureWatch source;
    // Set to true so that the false below must have been written during the drag.
    source.pictureShown = true;
    DWORD effect = 0;
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, 'A', 0));
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_FALSE(source.pictureShown);
    // One pixel each way is a picture.
    SHDRAGIMAGE smallest { { 1, 1 }, { 0, 0 }, bitmap, RGB(255, 0, 255) };
    // The size is smaller than the 8 by 8 bitmap, so the two need not match for the picture to be
    // taken.
    EXPECT_EQ(helper->InitializeFromBitmap(&smallest, &data), S_OK);
    helper->Release();
    DeleteObject(bitmap);
}

} // namespace
