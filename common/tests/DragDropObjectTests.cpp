/*
 * Tests the drag-and-drop COM objects by calling their methods directly, without running a drag
 * loop. Small helpers build format descriptions and global memory blocks, and most blocks are
 * handed to a data object through SetData with TRUE, which then has to free them. The drop target
 * tests pass such a data object to a target whose window procedure logs each drag message in
 * g_seen and can cut down the offered effects through g_narrowTo; SetUp resets both. The last
 * tests cover the drag picture helper and a solid fill on a device context.
 */
#include "common/dragdrop/CDragSourceHelper.h"
#include "common/dragdrop/CIDataObject.h"
#include "common/dragdrop/CIDropSource.h"
#include "common/dragdrop/CIDropTarget.h"
#include "common/windows/DcFill.h"

#include "shellapi.h"
#include "winmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace common;

namespace {

FORMATETC Format(CLIPFORMAT cf, DWORD tymed, DWORD aspect = DVASPECT_CONTENT)
{
    // The fields are not in the order of the parameters: format, device, aspect, index, medium
    // kind. An index of -1 stands for the whole content.
    return FORMATETC { cf, nullptr, aspect, -1, tymed };
}

// Returns a block that the caller owns until it frees it or hands it to SetData with TRUE. A
// movable handle is not a pointer, so the bytes can only be written between lock and unlock.
HGLOBAL Block(std::vector<BYTE> bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Copies the contents out and leaves the block with its owner. The length comes from GlobalSize,
// so a comparison with { 1, 2 } also checks that the block is exactly two bytes long.
std::vector<BYTE> BytesOf(HGLOBAL block)
{
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    std::vector<BYTE> out(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

// The release object stays null from the zero initialisation, which tells ReleaseStgMedium to free
// the block itself.
STGMEDIUM Global(HGLOBAL block)
{
    STGMEDIUM m {};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = block;
    return m;
}

// Holds one reference to a new data object and lets it go at the end.
struct DataObject {
    CIDataObject* object { new CIDataObject(nullptr) };
    // A new data object counts no references, so the first one has to be taken here.
    // EnumeratesItsFormats relies on it: after QueryInterface and Release the count is back at 1.
    DataObject() { object->AddRef(); }
    ~DataObject() { object->Release(); }
    CIDataObject* operator->() const { return object; }
};

TEST(CIDataObject, QueryGetDataAnswersByMediumKindThenFormat)
{
    DataObject data;
    FORMATETC none = Format(CF_HDROP, TYMED_HGLOBAL);
    EXPECT_EQ(data->QueryGetData(&none), DV_E_TYMED); // nothing stored
    FORMATETC hdrop = Format(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM m = Global(Block({ 1 }));
    ASSERT_EQ(data->SetData(&hdrop, &m, TRUE), S_OK);
    FORMATETC asStream = Format(CF_HDROP, TYMED_ISTREAM);
    EXPECT_EQ(data->QueryGetData(&asStream), DV_E_TYMED);
    FORMATETC otherFormat = Format(CF_DIB, TYMED_HGLOBAL);
    EXPECT_EQ(data->QueryGetData(&otherFormat), DV_E_CLIPFORMAT);
    FORMATETC text = Format(CF_UNICODETEXT, TYMED_ISTREAM);
    STGMEDIUM stream {};
    // The medium names its kind but carries no stream. That is enough here, because QueryGetData
    // is asked about kinds and formats and never hands the medium out.
    stream.tymed = TYMED_ISTREAM;
    ASSERT_EQ(data->SetData(&text, &stream, TRUE), S_OK);

    struct Case {
        const char* what;
        FORMATETC asked;
        HRESULT result;
    };
    // The object now holds CF_HDROP as a global block, then CF_UNICODETEXT as a stream. The errors
    // follow a walk over both in which a later mismatch replaces an earlier one. CF_DIB as a
    // global block fails on the format at the first entry but on the kind at the second, so the
    // answer is DV_E_TYMED; CF_DIB as a stream fails the other way round and gives
    // DV_E_CLIPFORMAT.
    const Case cases[] = {
        { "stored as asked", Format(CF_HDROP, TYMED_HGLOBAL), S_OK },
        { "one of several kinds", Format(CF_HDROP, TYMED_HGLOBAL | TYMED_ISTREAM), S_OK },
        { "second format", Format(CF_UNICODETEXT, TYMED_ISTREAM), S_OK },
        { "right kind, other format: the last looked at decides", Format(CF_DIB, TYMED_ISTREAM), DV_E_CLIPFORMAT },
        { "format stored with another kind, last overlaps", Format(CF_HDROP, TYMED_ISTREAM), DV_E_CLIPFORMAT },
        { "kind of the first only", Format(CF_DIB, TYMED_HGLOBAL), DV_E_TYMED },
        { "no content aspect", Format(CF_HDROP, TYMED_HGLOBAL, DVASPECT_ICON), DV_E_DVASPECT },
        { "content among others", Format(CF_HDROP, TYMED_HGLOBAL, DVASPECT_ICON | DVASPECT_CONTENT), S_OK },
    };
    // Each case is copied because QueryGetData takes a pointer to a non-const format, which an
    // element of the const array cannot give.
    for (Case c : cases)
        EXPECT_EQ(data->QueryGetData(&c.asked), c.result) << c.what;
    EXPECT_EQ(data->QueryGetData(nullptr), E_INVALIDARG);
}

TEST(CIDataObject, GetDataHandsOutCopiesOfTheFirstMatch)
{
    DataObject data;
    FORMATETC hdrop = Format(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM first = Global(Block({ 1, 2 }));
    STGMEDIUM second = Global(Block({ 3 }));
    ASSERT_EQ(data->SetData(&hdrop, &first, TRUE), S_OK);
    ASSERT_EQ(data->SetData(&hdrop, &second, TRUE), S_OK); // stored twice; the first answers

    FORMATETC asked = Format(CF_HDROP, TYMED_HGLOBAL | TYMED_FILE);
    asked.lindex = 5; // not compared
    STGMEDIUM out {};
    ASSERT_EQ(data->GetData(&asked, &out), S_OK);
    // Two kinds were asked for, but the answer has to name the single one it holds, because
    // ReleaseStgMedium picks the way to free the medium by this field.
    EXPECT_EQ(out.tymed, DWORD(TYMED_HGLOBAL));
    // Only the handle values are compared. The stored block belongs to the data object since
    // SetData, so the test must not free it.
    EXPECT_NE(out.hGlobal, first.hGlobal);
    EXPECT_EQ(BytesOf(out.hGlobal), (std::vector<BYTE> { 1, 2 }));
    EXPECT_EQ(out.pUnkForRelease, nullptr);
    ReleaseStgMedium(&out); // the copy is the caller's; the stored block stays
    ASSERT_EQ(data->GetData(&asked, &out), S_OK);
    EXPECT_EQ(BytesOf(out.hGlobal), (std::vector<BYTE> { 1, 2 }));
    ReleaseStgMedium(&out);

    FORMATETC icon = Format(CF_HDROP, TYMED_HGLOBAL, DVASPECT_ICON);
    // The bogus handle shows that a failed GetData clears the medium. A caller that releases its
    // output after a failure would otherwise free a handle it was never given.
    out.hGlobal = reinterpret_cast<HGLOBAL>(1);
    // GetData gives this one error for a wrong aspect and, below, for a wrong format, where
    // QueryGetData tells the two apart.
    EXPECT_EQ(data->GetData(&icon, &out), DV_E_FORMATETC);
    EXPECT_EQ(out.hGlobal, nullptr);
    FORMATETC other = Format(CF_DIB, TYMED_HGLOBAL);
    EXPECT_EQ(data->GetData(&other, &out), DV_E_FORMATETC);
    EXPECT_EQ(data->GetData(nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(data->GetData(&other, nullptr), E_INVALIDARG);
}

TEST(CIDataObject, SetDataTakesOverOrCopiesTheMedium)
{
    // Counts references without deleting anything, since it lives on the stack. It starts at 1,
    // the reference that passes to the data object together with the lent medium, so no AddRef
    // comes before SetData.
    class Owner : public IUnknown {
    public:
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return ++refs; }
        ULONG Release() override { return --refs; }
        ULONG refs { 1 };
    } owner;

    HGLOBAL kept = Block({ 9 });
    {
        // The inner scope ends the data object's life before the last checks, because its
        // destructor is what brings the owner's count to 0.
        DataObject data;
        FORMATETC f = Format(CF_DIB, TYMED_HGLOBAL);
        // Copied: the caller keeps and frees its own block.
        STGMEDIUM mine = Global(kept);
        ASSERT_EQ(data->SetData(&f, &mine, FALSE), S_OK);
        // Taken over: freed with the data object (ASan reports a double free or a leak otherwise).
        STGMEDIUM given = Global(Block({ 7 }));
        FORMATETC g = Format(CF_HDROP, TYMED_HGLOBAL);
        ASSERT_EQ(data->SetData(&g, &given, TRUE), S_OK);
        // Taken over with a release object: the object is told, the block left to it.
        STGMEDIUM lent = Global(kept);
        lent.pUnkForRelease = &owner;
        FORMATETC t = Format(CF_UNICODETEXT, TYMED_HGLOBAL);
        ASSERT_EQ(data->SetData(&t, &lent, TRUE), S_OK);
        STGMEDIUM out {};
        ASSERT_EQ(data->GetData(&t, &out), S_OK);
        EXPECT_NE(out.hGlobal, kept); // a copy the caller frees, not a second claim on the lent block
        ReleaseStgMedium(&out);
        // Handing out a copy and releasing it must not touch the owner: the one reference still
        // belongs to the stored medium.
        EXPECT_EQ(owner.refs, 1u);
        // Both refused calls pass TRUE, yet ownership must not move when SetData fails: the block
        // behind `mine` is read and freed by the test at the end.
        EXPECT_EQ(data->SetData(nullptr, &mine, TRUE), E_INVALIDARG);
        EXPECT_EQ(data->SetData(&f, nullptr, TRUE), E_INVALIDARG);
    }
    EXPECT_EQ(owner.refs, 0u);
    // The block was stored once as a copy and once on loan, so it must outlive the data object
    // unchanged. The test frees it, exactly once.
    EXPECT_EQ(BytesOf(kept), (std::vector<BYTE> { 9 }));
    GlobalFree(kept);
}

TEST(CIDataObject, EnumeratesItsFormats)
{
    DataObject data;
    // The order matters: the enumerator is expected to return the formats in the order they were
    // stored.
    const CLIPFORMAT formats[] = { CF_HDROP, CF_DIB, CF_UNICODETEXT };
    for (CLIPFORMAT cf : formats) {
        FORMATETC f = Format(cf, TYMED_HGLOBAL);
        STGMEDIUM m = Global(Block({ 0 }));
        ASSERT_EQ(data->SetData(&f, &m, TRUE), S_OK);
    }
    // A non-null start value shows that the refused direction clears the pointer, so no caller can
    // release a bogus enumerator.
    IEnumFORMATETC* e = reinterpret_cast<IEnumFORMATETC*>(1);
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, nullptr), E_POINTER);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);

    FORMATETC got[3] {};
    ULONG fetched = 7;
    // The refused call must not move the position either: the next one still returns CF_HDROP, the
    // first format.
    EXPECT_EQ(e->Next(2, got, nullptr), S_FALSE); // several need a count out
    EXPECT_EQ(e->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    // One of three formats has been read, so skipping two lands exactly on the end. That counts as
    // success although nothing is left, and the next read returns S_FALSE with a count of 0.
    EXPECT_EQ(e->Skip(2), S_OK); // exactly what remains: at the end
    EXPECT_EQ(e->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(1), S_OK);
    EXPECT_EQ(e->Skip(3), S_FALSE); // one more than remains: stays
    IEnumFORMATETC* clone = nullptr;
    // The clone is taken at position 1. The original then reads to the end, and the clone must
    // still start with CF_DIB, which shows that the two positions are separate.
    ASSERT_EQ(e->Clone(&clone), S_OK);
    // Three are asked for and two remain: Next delivers those two, reports the short count and
    // returns S_FALSE. Only got[0] and got[1] belong to this call.
    EXPECT_EQ(e->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].cfFormat, CF_DIB);
    EXPECT_EQ(got[1].cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(clone->Next(2, got, &fetched), S_OK); // the clone kept the old place
    EXPECT_EQ(got[0].cfFormat, CF_DIB);
    EXPECT_EQ(e->Clone(nullptr), E_POINTER);
    // The clone and the original each carry one reference for the caller, so a single Release ends
    // each of them.
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(e->Release(), 0u);

    FORMATETC out {};
    // The input format may be null, since the answer is the same for all formats; only the output
    // pointer is required.
    EXPECT_EQ(data->GetCanonicalFormatEtc(nullptr, &out), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(data->GetCanonicalFormatEtc(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(data->GetDataHere(nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(data->DAdvise(nullptr, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(0), E_NOTIMPL);
    void* unknown = nullptr;
    EXPECT_EQ(data->QueryInterface(IID_IDropTarget, &unknown), E_NOINTERFACE);
    ASSERT_EQ(data->QueryInterface(IID_IDataObject, &unknown), S_OK);
    // QueryInterface added a reference that has to be given back. The 1 that remains is the one
    // DataObject holds.
    EXPECT_EQ(static_cast<IDataObject*>(unknown)->Release(), 1u);
}

TEST(CIDropSource, EndsOnReleaseAndCancelsOnEscape)
{
    auto* source = new CIDropSource;
    source->AddRef();
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    // Either mouse button keeps the drag going, and modifier keys beside it change nothing.
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON | MK_CONTROL), S_OK);
    // No button is down here either, so escape has to be tested ahead of the release; otherwise
    // this would count as a drop.
    EXPECT_EQ(source->QueryContinueDrag(TRUE, 0), DRAGDROP_S_CANCEL);
    EXPECT_FALSE(source->IsDropped());
    // Shift alone is not a button, so the drag counts as released and the dropped flag is set.
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_SHIFT), DRAGDROP_S_DROP);
    EXPECT_TRUE(source->IsDropped());
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(source->Release(), 0u);
}

// A window that records the drop target's messages and the effect each carried.
struct Seen {
    UINT message;
    // Read after g_narrowTo has been applied; 0 when the message came without an event.
    DWORD effect;
    bool hasData;
};
std::vector<Seen> g_seen;
// ANDed into the effect of each event. All bits set changes nothing, so a test that narrows it has
// to put this value back before it goes on.
DWORD g_narrowTo = 0xFFFFFFFF;

LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The range test needs the drag messages to have consecutive numbers, with enter first and
    // drop last.
    if (message >= WM_DROPTARGET_DRAGENTER && message <= WM_DROPTARGET_DROP) {
        auto* event = reinterpret_cast<DropTargetEvent*>(wParam);
        if (event)
            *event->pdwEffect &= g_narrowTo;
        g_seen.push_back({ message, event ? *event->pdwEffect : 0, event && event->pDataObject });
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class DropTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = TargetProc;
        wc.lpszClassName = u"DropTargetTest";
        // This runs before each test. After the first one the class already exists and goes on
        // serving, so the result is not checked.
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, u"DropTargetTest", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        target = new CIDropTarget(window);
        // Takes the reference that TearDown gives back.
        target->AddRef();
        target->AddFormat(Format(CF_HDROP, TYMED_HGLOBAL));
        FORMATETC f = Format(CF_HDROP, TYMED_HGLOBAL);
        STGMEDIUM m = Global(user::MakeDropFiles({ u"/photos/첫째.jpg", u"/photos/b.jpg" }));
        files->SetData(&f, &m, TRUE);
        g_seen.clear();
        g_narrowTo = 0xFFFFFFFF;
    }
    void TearDown() override
    {
        target->Release();
        DestroyWindow(window);
    }
    HWND window {};
    CIDropTarget* target {};
    DataObject files;
};

TEST_F(DropTargetTest, EffectFollowsTheModifierKeysAndWhatTheSourceAllows)
{
    struct Case {
        DWORD allowed;
        DWORD keys;
        DWORD effect;
    };
    // Without modifiers copy is taken when it is offered, otherwise the one effect that is. Ctrl
    // stands for copy, Shift for move and both for link, with no fallback: a source that allows
    // only move gives no effect under Ctrl.
    const Case cases[] = {
        { DROPEFFECT_COPY | DROPEFFECT_MOVE, MK_LBUTTON, DROPEFFECT_COPY },
        { DROPEFFECT_MOVE, MK_LBUTTON, DROPEFFECT_MOVE },
        { DROPEFFECT_LINK, 0, DROPEFFECT_LINK },
        { DROPEFFECT_MOVE, MK_LBUTTON | MK_CONTROL, DROPEFFECT_NONE },
        { DROPEFFECT_COPY | DROPEFFECT_MOVE, MK_CONTROL, DROPEFFECT_COPY },
        { DROPEFFECT_COPY | DROPEFFECT_MOVE, MK_SHIFT, DROPEFFECT_MOVE },
        { DROPEFFECT_COPY | DROPEFFECT_MOVE, MK_SHIFT | MK_CONTROL, DROPEFFECT_NONE },
        { DROPEFFECT_COPY | DROPEFFECT_LINK, MK_SHIFT | MK_CONTROL, DROPEFFECT_LINK },
        { DROPEFFECT_NONE, 0, DROPEFFECT_NONE },
    };
    for (const Case& c : cases) {
        // The effect goes in as what the source allows and comes out as the choice. It has to be
        // set again before each call, or the next one would see only the earlier choice.
        DWORD effect = c.allowed;
        ASSERT_EQ(target->DragEnter(files.object, c.keys, POINTL { 5, 5 }, &effect), S_OK);
        EXPECT_EQ(effect, c.effect) << c.allowed << " " << c.keys;
        effect = c.allowed;
        target->DragOver(c.keys, POINTL { 6, 6 }, &effect);
        EXPECT_EQ(effect, c.effect) << c.allowed << " " << c.keys;
        g_seen.clear();
        effect = c.allowed;
        // By the time of a drop the button is up, so its bit is taken out while the modifier keys
        // stay.
        ASSERT_EQ(target->Drop(files.object, c.keys & ~DWORD(MK_LBUTTON), POINTL { 6, 6 }, &effect), S_OK);
        EXPECT_EQ(effect, c.effect); // the source hears what the drop did
        // A refused drop may send no message at all, so the log is checked for being empty before
        // its last entry is read.
        const bool dropped = !g_seen.empty() && g_seen.back().message == WM_DROPTARGET_DROP;
        EXPECT_EQ(dropped, c.effect != DROPEFFECT_NONE) << c.allowed << " " << c.keys;
        if (dropped) {
            EXPECT_EQ(g_seen.back().effect, c.effect);
        }
    }
    // Two files were dragged; only the first one's name is kept, and its non-ASCII letters must
    // survive.
    EXPECT_EQ(target->GetDragFileName(), CString(u"/photos/첫째.jpg"));
}

TEST_F(DropTargetTest, TellsWindowAndNotifyAndRefusesDataWithoutAnAcceptedFormat)
{
    // Enter is expected to carry the data object and over is not. A question mark in the list
    // marks a call that broke this, so one comparison checks both the order and the data.
    struct Notify : IDropTargetNotify {
        std::vector<std::string> calls;
        void OnDragEnter(DropTargetEvent* e) override { calls.push_back(e->pDataObject ? "enter" : "enter?"); }
        void OnDragOver(DropTargetEvent* e) override { calls.push_back(e->pDataObject ? "over?" : "over"); }
        void OnDragLeave() override { calls.push_back("leave"); }
        void OnDrop(DropTargetEvent*) override { calls.push_back("drop"); }
    } notify;
    EXPECT_EQ(target->SetNotify(&notify), target);

    DWORD effect = DROPEFFECT_COPY;
    target->DragEnter(files.object, MK_LBUTTON, POINTL {}, &effect);
    target->DragOver(MK_LBUTTON, POINTL {}, &effect);
    target->DragLeave();
    EXPECT_EQ(notify.calls, (std::vector<std::string> { "enter", "over", "leave" }));
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].message, WM_DROPTARGET_DRAGENTER);
    EXPECT_TRUE(g_seen[0].hasData);
    EXPECT_EQ(g_seen[1].message, WM_DROPTARGET_DRAGOVER);
    EXPECT_FALSE(g_seen[1].hasData);
    EXPECT_EQ(g_seen[2].message, WM_DROPTARGET_DRAGLEAVE);
    // After leaving nothing is allowed until the next enter.
    effect = DROPEFFECT_COPY;
    target->DragOver(0, POINTL {}, &effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);

    // The window narrows the effects on enter.
    g_narrowTo = DROPEFFECT_MOVE;
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragEnter(files.object, MK_LBUTTON, POINTL {}, &effect);
    // The window's mask acts before the choice is made: copy and move are offered, only move is
    // left, and move is chosen although no key is held. Without the mask the result would be copy.
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    target->DragLeave();
    g_narrowTo = 0xFFFFFFFF;

    // Text only: no accepted format, no effect, no drop.
    DataObject text;
    FORMATETC t = Format(CF_UNICODETEXT, TYMED_HGLOBAL);
    STGMEDIUM m = Global(Block({ 'a', 0, 0, 0 }));
    text->SetData(&t, &m, TRUE);
    notify.calls.clear();
    g_seen.clear();
    effect = DROPEFFECT_COPY;
    target->DragEnter(text.object, MK_LBUTTON, POINTL {}, &effect);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // The earlier drags had a file name. Entering with data that has none must clear it.
    EXPECT_EQ(target->GetDragFileName(), CString());
    effect = DROPEFFECT_COPY;
    target->Drop(text.object, 0, POINTL {}, &effect);
    // The notify object and the window both hear of the enter even for refused data, but the drop
    // after it reaches neither.
    EXPECT_EQ(notify.calls, (std::vector<std::string> { "enter" }));
    EXPECT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(target->DragEnter(nullptr, 0, POINTL {}, &effect), E_INVALIDARG);
    EXPECT_EQ(target->Drop(nullptr, 0, POINTL {}, &effect), E_INVALIDARG);
}

TEST(CDragSourceHelper, GivesTheHelperTheBitmap)
{
    CDragSourceHelper helper;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    POINT pt { 1, 1 };
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    EXPECT_EQ(helper.InitializeFromBitmap(bitmap, pt, data, 0), S_OK);
    EXPECT_EQ(helper.InitializeFromBitmapOffset(bitmap, POINT { 5, 5 }, POINT { 1, 1 }, data, 0), S_OK);
    // A picture needs its drag's data and a bitmap.
    EXPECT_EQ(helper.InitializeFromBitmap(bitmap, pt, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(helper.InitializeFromBitmap(nullptr, pt, data, 0), E_INVALIDARG);
    // Unlike the bitmap calls above, this one accepts a null window and null data.
    EXPECT_EQ(helper.InitializeFromWindow(nullptr, pt, nullptr), S_OK);
    DeleteObject(bitmap); // the helper keeps a copy of its own
    DeleteDC(dc);
    data->Release();
}

TEST(DcFillSolidRect, FillsAndKeepsTheBackgroundColour)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 10, 10);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // An unusual background colour set beforehand shows whether the fill puts back what it found.
    SetBkColor(dc, RGB(1, 2, 3));
    const RECT r { 2, 2, 6, 6 };
    Dc_FillSolidRect(dc, &r, RGB(200, 10, 20));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(200, 10, 20));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(200, 10, 20));
    // The right and bottom edges do not belong to the rectangle: with 6 as the limit, pixel 5 is
    // filled and pixel 6 keeps the black of the new bitmap.
    EXPECT_EQ(GetPixel(dc, 6, 6), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 3), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
    // The bitmap has to leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace
