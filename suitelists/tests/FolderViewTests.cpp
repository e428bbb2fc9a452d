/*
 * Tests the folder view's selection, drawing, sorting, rubber band, content binding and thumbnail
 * requests without a window. Plain views are filled with recording cells or with cloud cells from
 * the factory, while the local view builds its own cells from a folder loaded from disk. A view
 * gets its cells first and is laid out afterwards, since its height and the cells' rectangles
 * depend on how many there are. With an up-folder cell, cell numbers run one ahead of the folder's
 * content numbers, and several tests check that step.
 */
#include "suitelists/CFolderView.h"

#include "suitelists/CBaseNameView.h"

#include "TempEnv.h"
#include "api/records/StoviaItemInfo.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "usertest.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace content;

using namespace suitelists;

namespace {

// A cell that only remembers how it was last drawn.
class RecordingCell : public CBaseLocalView {
public:
    explicit RecordingCell(int type = kViewLocalPhoto)
        : m_type(type)
    {
    }
    void Draw(HDC) override
    {
        ++draws;
        // Read inside the draw, so the test sees the setting in force at that moment; -1 remains
        // if the cell was never drawn.
        shadowAtDraw = GetDrawShadow();
    }
    int GetViewType() const override { return m_type; }

    int draws { 0 };
    int shadowAtDraw { -1 };

private:
    int m_type;
};

// Three columns of 100 × 100 cells (gaps 1, no margins) in a 302 × 300 client.
void Lay(CFolderView& view, int count, int type = kViewLocalPhoto)
{
    // The width is exactly three cells and two gaps, 3 × 100 + 2 × 1 = 302, so a fourth cell
    // starts the second row at y = 101.
    view.SetItemSize(100, 100);
    view.SetGaps(1, 1);
    view.SetClientRect({ 0, 0, 302, 300 });
    for (int i = 0; i < count; ++i)
        view.AddItem(std::make_unique<RecordingCell>(type));
    // The height is asked for only after the cells are added, as it depends on their number;
    // Layout then places them, and only after that are their rectangles worth copying below.
    view.SetViewRect({ 0, 0, 302, view.GetTotalHeight() });
    view.Layout();
    for (int i = 0; i < view.GetItemCount(); ++i)
        view.GetItem(i)->SetPictureRect(view.GetItem(i)->GetRect());
}

std::vector<int> Selected(const CFolderView& view)
{
    // A negative index ends the walk, also at once when nothing is selected.
    std::vector<int> out;
    for (int i = view.GetFirstSelected(); i >= 0; i = view.GetNextSelected(i))
        out.push_back(i);
    return out;
}

TEST(FolderViewCells, EachDrawnCellGetsTheListsShadowChoice)
{
    CFolderView view;
    EXPECT_EQ(view.GetDrawShadow(), 1) << "lists draw shadows unless told otherwise";
    Lay(view, 2);
    // The cells start with the opposite setting, so the 1 seen while drawing can only have come
    // from the view.
    for (int i = 0; i < 2; ++i)
        view.GetItem(i)->SetDrawShadow(0);
    HDC dc = CreateCompatibleDC(nullptr);
    view.Draw(dc, { 0, 0, 302, 300 });
    for (int i = 0; i < 2; ++i) {
        const auto* cell = static_cast<RecordingCell*>(view.GetItem(i));
        EXPECT_EQ(cell->draws, 1);
        EXPECT_EQ(cell->shadowAtDraw, 1);
    }
    view.SetDrawShadow(0);
    view.Draw(dc, { 0, 0, 302, 300 });
    EXPECT_EQ(static_cast<RecordingCell*>(view.GetItem(1))->shadowAtDraw, 0);
    DeleteDC(dc);
}

TEST(FolderViewCells, AnIndexCountsTheUpFolderCellOnlyWhenThereIsOne)
{
    for (const int up : { 0, 1 }) {
        SCOPED_TRACE(up);
        CFolderView view;
        Lay(view, 5);
        // Only the flag changes; the five cells stay photo cells. Index 3 is then cell 3 without
        // the flag and cell 2 with it, and focus and anchor follow the selection.
        view.SetHasUpItem(up);
        view.SelectIndex(3, 1);
        const int cell = up ? 2 : 3;
        EXPECT_EQ(Selected(view), (std::vector<int> { cell }));
        EXPECT_EQ(view.GetFocus(), cell);
        EXPECT_EQ(view.GetAnchor(), cell);
    }
}

TEST(FolderViewCells, TheRubberBandIsActiveFromAPressOnEmptySpaceToTheRelease)
{
    // Starts from a known input state, whatever an earlier test left behind.
    user::test::ResetInputState();
    CFolderView view;
    Lay(view, 2); // the second row is empty
    const RECT list { 0, 0, 302, 300 };
    EXPECT_FALSE(view.IsRubberBandActive());
    EXPECT_EQ(view.OnLButtonDown({ 50, 50 }, 0, list), 1) << "on a cell";
    EXPECT_FALSE(view.IsRubberBandActive());
    view.OnLButtonUp({ 50, 50 });
    // The first row ends at y = 100, so 150 is below both cells. The press returns 1 as it did on
    // a cell; only the band's state tells the two apart.
    EXPECT_EQ(view.OnLButtonDown({ 50, 150 }, 0, list), 1);
    EXPECT_TRUE(view.IsRubberBandActive());
    view.OnLButtonUp({ 50, 150 });
    EXPECT_FALSE(view.IsRubberBandActive());
}

// Cloud lists: folders before photos, each by the key's text; photos of one date by the greater
// thumbnail key first, whichever way the dates go.
TEST(FolderViewCloudOrder, TiesOnADateGoByTheGreaterThumbnailKeyFirst)
{
    // Name and both dates are the same in all three records, so the key alone can decide their
    // order.
    auto record = [](const char16_t* name, const char16_t* date, const char* key) {
        cloud::StoviaItemInfo item;
        item.name = name;
        item.photoDate = date;
        item.uploadDate = date;
        item.fileKey = key;
        return item;
    };
    std::vector<cloud::StoviaItemInfo> records {
        record(u"same", u"2020", "k1"),
        record(u"same", u"2020", "k3"),
        record(u"same", u"2020", "k2"),
    };
    CFolderView view;
    // The records are complete before their addresses are handed out, since growing the vector
    // could move them and leave the pointers dangling.
    for (auto& r : records) {
        auto cell = CThumbViewFactory::GetInstance().CreateView(kViewCloudPhoto);
        cell->SetCloudItem(&r);
        view.AddItem(std::move(cell));
    }
    auto keys = [&] {
        std::string out;
        for (int i = 0; i < view.GetItemCount(); ++i)
            out += view.GetItem(i)->GetCloudItem()->fileKey + " ";
        return out;
    };
    // The cells were added as k1 k3 k2, which is neither order of the keys. Both directions must
    // give k3 k2 k1, so the tie rule may not be turned round with the dates.
    for (const int key : { 6, 7 }) {
        SCOPED_TRACE(key);
        for (const int ascending : { 0, 1 }) {
            view.SortItems(key, ascending);
            EXPECT_EQ(keys(), "k3 k2 k1 ");
        }
    }
}

TEST(FolderViewCloudOrder, TheUpFolderThenFoldersThenPhotosWhateverTheirNames)
{
    cloud::StoviaItemInfo photo, folder;
    photo.name = u"a";
    folder.name = u"z";
    CFolderView view;
    auto add = [&](int type, cloud::StoviaItemInfo* item) {
        auto cell = CThumbViewFactory::GetInstance().CreateView(type);
        cell->SetCloudItem(item);
        view.AddItem(std::move(cell));
    };
    // Added in the reverse of the expected order, and the photo's "a" comes before the folder's
    // "z", so sorting by name alone would fail. The up-folder cell has no item, so its place can
    // come only from its type.
    add(kViewCloudPhoto, &photo);
    add(kViewCloudFolder, &folder);
    add(kViewUpFolder, nullptr);
    view.SortItems(0, 1);
    const int types[] = { kViewUpFolder, kViewCloudFolder, kViewCloudPhoto };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view.GetItem(i)->GetViewType(), types[i]) << i;
}

// A list over a real folder of three photos.
class FolderViewOverAFolder : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        GetSupportFileFormat().AddFormat(u"jpg", 0);
        const std::filesystem::path dir = tempDir() / "photos";
        std::filesystem::create_directories(dir);
        // The files hold a single letter, no picture, so the count of 3 below can't depend on
        // decoding them.
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            glimmora::test::WriteFile(dir / name, "x");
        m_folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(win32::FromUtf8(dir.string()).c_str()));
        ASSERT_TRUE(m_folder);
        int32_t hidden = 0;
        ASSERT_TRUE(m_folder->Load(hidden));
        ASSERT_EQ(m_folder->GetCount(), 3);
    }
    void TearDown() override { m_folder = nullptr; }

    // Each cell's index and its content's name ("-" for none).
    static std::string Cells(const CFolderView& view)
    {
        std::string out;
        for (int i = 0; i < view.GetItemCount(); ++i) {
            const CBaseLocalView* cell = view.GetItem(i);
            out += std::to_string(cell->GetIndex()) + ":"
                + (cell->GetContent() ? win32::ToUtf8(cell->GetContent()->GetName()) : std::string("-")) + " ";
        }
        return out;
    }

    // Declared before the folder, so it is destroyed after it.
    ContentManager m_contents;
    ContentRefPtr<CZPFolder> m_folder;
};

TEST_F(FolderViewOverAFolder, RebindingFollowsTheFoldersNewOrderBehindTheUpFolderCell)
{
    struct Case {
        int up;
        const char* built;
        const char* rebound;
    };
    const Case cases[] = {
        { 0, "0:a.jpg 1:b.jpg 2:c.jpg ", "0:c.jpg 1:b.jpg 2:a.jpg " },
        { 1, "0:- 1:a.jpg 2:b.jpg 3:c.jpg ", "0:- 1:c.jpg 2:b.jpg 3:a.jpg " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.up);
        // The cases share one folder and the previous one left it in descending order, so it is
        // put back before the cells are built.
        m_folder->Sort(CZPFolder::kSortByName, 1);
        CLocalFolderView view;
        view.SetHasUpItem(c.up);
        view.SetFolder(m_folder.Get());
        view.Rebuild();
        EXPECT_EQ(Cells(view), c.built);
        m_folder->Sort(CZPFolder::kSortByName, 0);
        // The cells keep their indexes and take new contents: with the up-folder cell, cell 1 goes
        // from a.jpg to c.jpg while cell 0 stays without content.
        view.RebindContents();
        EXPECT_EQ(Cells(view), c.rebound);
    }
}

// With the up-folder cell shown, the visible cells 0 to 3 are the contents 0 to 2: five queues
// are asked for them, the bitmaps' with no range and not enabled.
TEST_F(FolderViewOverAFolder, ThumbnailsAreAskedForInFiveQueuesOrNoneWithoutALoader)
{
    struct Request {
        int first, last, visibleFirst, visibleLast, queue, wake, enable;
        // Compares all seven fields, so comparing the vectors also checks the order in which the
        // queues are asked.
        bool operator==(const Request&) const = default;
    };
    std::vector<Request> requests;
    auto record = [&](CZPFolder* folder, int first, int last, int vf, int vl, int queue, int wake, int enable) {
        EXPECT_EQ(folder, m_folder.Get());
        requests.push_back({ first, last, vf, vl, queue, wake, enable });
    };
    m_folder->Sort(CZPFolder::kSortByName, 1);
    CLocalFolderView view;
    view.SetHasUpItem(1);
    view.SetFolder(m_folder.Get());
    view.Rebuild();
    // Adds no cells: Rebuild has already made four, the up-folder cell and three photos. The
    // fourth lies in the second row, still inside the 300-pixel client.
    Lay(view, 0);
    ASSERT_EQ(view.GetFirstVisible(), 0);
    // One past the last visible cell, whereas the requests below carry the last cell itself, 3.
    ASSERT_EQ(view.GetLastVisible(), 4);
    view.SetRequester(record);
    view.RequestThumbnails(1);
    const std::vector<Request> five {
        { 0, 2, 0, 3, 1, 1, 1 },
        { 0, 2, 0, 3, 3, 1, 1 },
        { -1, -1, -1, -1, 0, 1, 0 },
        { 0, 2, 0, 3, 2, 1, 1 },
        { 0, 2, 0, 3, 4, 1, 1 },
    };
    EXPECT_EQ(requests, five);

    requests.clear();
    // Setting no loader also takes away the recording requester, otherwise the next call would be
    // recorded like the first.
    view.SetLoader(nullptr);
    view.RequestThumbnails(0);
    EXPECT_TRUE(requests.empty()) << "no loader, no requester";
}

// A content's cell among the visible ones, or the cell of the folder holding it; nothing for
// no content.
TEST_F(FolderViewOverAFolder, TheRectangleOfAContentIsItsVisibleCells)
{
    m_folder->Sort(CZPFolder::kSortByName, 1);
    CLocalFolderView view;
    view.SetFolder(m_folder.Get());
    view.Rebuild();
    Lay(view, 0);
    // There is no up-folder cell here, so content 1 is cell 1, in the second column: it starts
    // after 100 pixels of cell and 1 of gap, at 101.
    const RECT b = view.GetItemRectOfContent(m_folder->GetAt(1).Get());
    EXPECT_EQ(b.left, 101);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, 201);
    EXPECT_EQ(b.bottom, 100);
    const RECT none = view.GetItemRectOfContent(nullptr);
    EXPECT_TRUE(IsRectEmpty(&none));
    EXPECT_EQ(view.IndexOfContent(m_folder->GetAt(2).Get()), 2);
}

} // namespace
