// The coloured edit and the in-place rename edit.

#include "SkinFixture.h"

#include "content/folders/CZPContentBase.h"
#include "edit/CColorEdit.h"
#include "edit/CZPRenameEdit.h"
#include "common/files/FileNameRules.h"
#include "winmem.h"
#include "winuserclip.h"
#include "winuseredit.h"

using namespace common;

using namespace skin;

using namespace content;

using namespace skintest;

namespace {

// Drives the in-place rename edit and the coloured edit with real focus changes, typed characters
// and window messages. A rename starts with BeginRename and ends by Enter, focus loss or Commit,
// which put the extension back and hand the full name to the target, or by Escape, which drops it.
// The target records each name it is asked for, so an empty record proves that no rename was
// requested. Its fixed answer of 7 lets a test recognise the target's result when Commit returns
// it.
struct Target : ISkinRenameTarget {
    std::vector<std::u16string> asked;
    int RenameItem(IZPContentBase*, const std::u16string& name) override
    {
        asked.push_back(name);
        return 7;
    }
};

// A photo of a list: only its name and count matter to the edit.
class Photo : public CZPContentBase {
public:
    Photo(int32_t& id, LPCWSTR name)
        : CZPContentBase(id, nullptr, nullptr, name)
    {
    }
    IZPFileOperator* GetFileOperator() override { return nullptr; }
    std::u16string GetParentPath() override { return u"/photos"; }
    BOOL RefreshFileInfo(int32_t&) override { return TRUE; }
    IZPFileTypeInfo* GetFileTypeInfo() override { return nullptr; }
};

// At namespace scope because the sink is a lambda without captures and can reach nothing in the
// fixture. SetUp empties it, so counts start at zero for each test.
std::vector<std::pair<int, int>> g_statistics;

// TearDown destroys the edit window before the destructor releases the items, so an item outlives
// the window that was renaming it.
class Rename : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        g_statistics.clear();
        SetSkinClickStatisticSink([](int kind, int entry) { g_statistics.push_back({ kind, entry }); });
        // Created without WS_VISIBLE; the tests expect it to be hidden again after each commit or
        // cancel.
        edit.Create(m_host, nullptr, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | ES_AUTOHSCROLL | ES_CENTER, 0, 1);
        edit.SetRenameTarget(&target);
        // A second focusable window in the same host, so that a test can take the focus away from
        // the rename edit.
        other = CreateWindowExW(
            0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 0, 200, 50, 20, m_host, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Unhooked before the window goes, so nothing sent during destruction is recorded.
        SetSkinClickStatisticSink(nullptr);
        edit.DestroyWindow();
        SkinTest::TearDown();
    }
    // Keeps the reference from new in items until the destructor, so callers must not release what
    // they get.
    IZPContentBase* Item(const char16_t* name)
    {
        int32_t id = 1;
        auto* item = new Photo(id, name); // counted once: ours
        items.push_back(item);
        return item;
    }
    void Type(const std::u16string& text)
    {
        // Characters go in one at a time, as from a keyboard, so the edit can refuse single ones;
        // the pump then lets queued messages finish before the caller checks.
        for (char16_t c : text)
            user::test::TypeChar(c);
        Pump();
    }
    std::u16string Text() const
    {
        WCHAR buffer[600] {};
        GetWindowTextW(edit.m_hWnd, buffer, 600);
        return buffer;
    }
    ~Rename() override
    {
        for (IZPContentBase* item : items)
            item->Release();
    }

    CZPRenameEdit edit;
    Target target;
    HWND other { nullptr };
    std::vector<IZPContentBase*> items;
};

} // namespace

TEST(RenameRules, NamesThatStayOneEntryOfTheFolder)
{
    struct Case {
        std::u16string name;
        bool valid;
    };
    // The name with an embedded null is given its length of 5, since a plain literal would end at
    // "nul" and never test the null.
    const Case cases[] = {
        { u"holiday.jpg", true },
        { u"사진 1.png", true },
        { u"a.b.c", true },
        { u"", false },
        { u".", false },
        { u"..", false },
        { u"../up.jpg", false },
        { u"a/b.jpg", false },
        { u"a\\b.jpg", false },
        { u"a:b", false },
        { u"what?.jpg", false },
        { u"x\tY.jpg", false },
        { std::u16string(u"nul\0l", 5), false },
        { u"trail.", false },
        { u"trail ", false },
        { u"..hidden", true },
    };
    for (const Case& c : cases) {
        // Narrowing cuts non-ASCII characters, which only affects the label shown on a failure.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(common::IsValidFileName(c.name), c.valid);
    }
    EXPECT_EQ(common::WithoutForbiddenChars(u"a/b:c\r\n*d"), u"abcd");
}

TEST_F(Rename, OffersTheNameWithoutExtensionAndCommitsWithIt)
{
    struct Case {
        const char16_t* name;
        const char16_t* shown;
        std::u16string typed; // empty: Enter at once
        std::vector<std::u16string> asked;
    };
    // Only the last dot splits off the extension: "a.b.c" shows "a.b", and typing "z" asks for
    // "z.c". An empty asked list means the edit must close without calling the target.
    const Case cases[] = {
        { u"photo.jpg", u"photo", u"holiday", { u"holiday.jpg" } },
        { u"photo.jpg", u"photo", u"", {} }, // unchanged
        { u"photo.jpg", u"photo", u"PHOTO", { u"PHOTO.jpg" } }, // case counts
        { u"a.b.c", u"a.b", u"z", { u"z.c" } },
        { u"README", u"README", u"NOTES", { u"NOTES" } },
        { u"photo.jpg", u"photo", u"a\"*/:<>?\\|b", { u"ab.jpg" } }, // swallowed as typed
        { u"photo", u"photo", u"..", {} }, // would leave the folder
        { u"photo", u"photo", u"trail ", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        // The target is shared by all cases, so names from the previous one must go first.
        target.asked.clear();
        edit.BeginRename(Item(c.name), RECT { 10, 10, 110, 30 });
        Pump();
        EXPECT_EQ(Text(), c.shown);
        EXPECT_TRUE(edit.IsEditing());
        EXPECT_EQ(GetFocus(), edit.m_hWnd);
        if (!c.typed.empty())
            Type(c.typed); // replaces the selected name
        Type(u"\r");
        EXPECT_EQ(target.asked, c.asked);
        EXPECT_FALSE(IsWindowVisible(edit.m_hWnd));
        EXPECT_FALSE(edit.IsEditing());
    }
}

TEST_F(Rename, FocusLossAfterEnterRenamesOnceAndEscapeCancels)
{
    edit.BeginRename(Item(u"photo.jpg"), RECT { 10, 10, 110, 30 });
    Type(u"x");
    Type(u"\r");
    // Enter has already ended the edit, so this focus loss must not commit a second time.
    SetFocus(other);
    Pump();
    EXPECT_EQ(target.asked.size(), 1u);

    target.asked.clear();
    edit.BeginRename(Item(u"photo.jpg"), RECT { 10, 10, 110, 30 });
    Type(u"y");
    SetFocus(other); // a focus loss commits
    Pump();
    EXPECT_EQ(target.asked, std::vector<std::u16string> { u"y.jpg" });

    target.asked.clear();
    edit.BeginRename(Item(u"photo.jpg"), RECT { 10, 10, 110, 30 });
    Type(u"z");
    Type(u"\x1b");
    EXPECT_TRUE(target.asked.empty());
    EXPECT_FALSE(IsWindowVisible(edit.m_hWnd));
    // Nothing has cleared the list since SetUp, so one entry covers all three edits: the two
    // commits added none.
    ASSERT_EQ(g_statistics.size(), 1u);
    EXPECT_EQ(g_statistics[0], std::make_pair(10, 11));
    // With no edit in progress Commit gives 0, not the target's 7.
    EXPECT_EQ(edit.Commit(), 0);
}

TEST_F(Rename, PastedTextLosesWhatNoFileNameHolds)
{
    const std::u16string pasted = u"new/na:me\r\n";
    ASSERT_TRUE(OpenClipboard(m_host));
    EmptyClipboard();
    // The extra character is the terminating null: 11 characters make (11 + 1) * 2 = 24 bytes. The
    // clipboard needs a movable block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * 2);
    std::memcpy(GlobalLock(block), pasted.c_str(), (pasted.size() + 1) * 2);
    GlobalUnlock(block);
    // On success the system owns the block, so it isn't freed here.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    edit.BeginRename(Item(u"photo.jpg"), RECT { 10, 10, 110, 30 });
    SendMessageW(edit.m_hWnd, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(), u"newname");
    // The 7 is RenameItem's answer, passed through Commit.
    EXPECT_EQ(edit.Commit(), 7);
    EXPECT_EQ(target.asked, std::vector<std::u16string> { u"newname.jpg" });
}

TEST_F(Rename, ColourEditPostsEveryCharacterAndColoursItself)
{
    CColorEdit colour;
    colour.Create(m_host, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 2);
    SetFocus(colour.m_hWnd);
    // Drops what creation and focusing recorded, leaving only the typed characters to count.
    ClearSeen();
    for (char16_t c : { u'5', u'\r', u'\b', u'\x1b' })
        user::test::TypeChar(c);
    Pump();
    auto seen = SeenBetween(WM_BALLOON_EDIT_KEY, WM_BALLOON_EDIT_KEY);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].wParam, WPARAM(u'5'));
    EXPECT_EQ(seen[3].wParam, WPARAM(27));
    colour.SetBkColor(RGB(247, 247, 247));
    HDC dc = GetDC(colour.m_hWnd);
    // Sent to the edit itself, which must answer with its own brush and set the background colour
    // on the DC passed in.
    EXPECT_EQ(SendMessageW(colour.m_hWnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0),
        reinterpret_cast<LRESULT>(colour.Brush()));
    EXPECT_EQ(GetBkColor(dc), RGB(247, 247, 247));
    ReleaseDC(colour.m_hWnd, dc);
    colour.DestroyWindow();
}
