/*
 * Shows thumbnails of the collage templates by photo count and sends a clicked one to the layout
 * interface. SelectType is the shared entry for type buttons and for the collage tool reporting
 * its template: it checks the button, builds a type's grid on first use and shows that grid alone.
 * An index of zero or more means a template in use and is remembered; -1 only browses. Window
 * destruction clears the grids and buttons.
 */
#include "tools/collage/CLayoutTypePanel.h"

#include "tools/collage/LayoutTemplate.h"
#include "tools/hub/UIInterfaceMgr.h"

#include "shell/CollageInterfaces.h"
#include "shlwapi.h"
#include "winutf.h"

#include <string>

using namespace skin;

namespace editor::tools {

namespace {

constexpr char16_t kThumbnailFolder[] = u"/Assets/Images/editor/Layout/sideBar/thumbnail/";
constexpr char16_t kTypeButtonImage[] = u"/Assets/Images/editor/Layout/sideBar/tab_right_layout_0";
// The thumbnails the side bar offers at most, by type.
constexpr int kMaxThumbnails[] = { 6, 16, 17, 22, 22, 24 };

bool ValidType(int type)
{
    return type >= CLayoutTypePanel::kFirstType && type <= CLayoutTypePanel::kLastType;
}

// The result is the photo count, which also names the template and thumbnail folders.
int PhotosOf(int type)
{
    return type - kLayoutTypeBase;
}

std::u16string TypeNumber(int n)
{
    return win32::FromUtf8(std::to_string(n));
}

} // namespace

CLayoutTypePanel::CLayoutTypePanel()
{
    SetButtonsVisible(0);
}

CLayoutTypePanel::~CLayoutTypePanel() = default;

// The id is checked first, so kNoType gives an empty string and not a path with a wrong number.
std::u16string CLayoutTypePanel::ThumbnailFolder(int type)
{
    return ValidType(type) ? kThumbnailFolder + TypeNumber(PhotosOf(type)) + u"/" : std::u16string();
}

int CLayoutTypePanel::ThumbnailCount(int type)
{
    if (!ValidType(type))
        return 0;
    // We offer the templates we ship: as many as there are files, in order, up to the table.
    int count = 0;
    // The type check above keeps the table index between 0 and 5; 601 reads the first entry, 6.
    // Counting stops at the first missing file, so files 0, 1 and 3 give a count of 2.
    while (count < kMaxThumbnails[type - kFirstType]) {
        if (!PathFileExistsW(GetTemplatePath(TemplateOf(type, count)).c_str()))
            break;
        ++count;
    }
    return count;
}

// Template ids start at 0, while the thumbnail pictures are numbered from 1. The type is not
// checked here.
std::u16string CLayoutTypePanel::TemplateOf(int type, int id)
{
    return TypeNumber(PhotosOf(type)) + u"\\layout_" + TypeNumber(id) + u".json";
}

void CLayoutTypePanel::BuildControls()
{
    int x = 0;
    for (int type = kFirstType; type <= kLastType; ++type) {
        auto button = std::make_unique<CImageButton>();
        // Picture numbers start at 1, so type 601 loads tab_right_layout_01.png.
        const std::u16string image = kTypeButtonImage + TypeNumber(type - kFirstType + 1) + u".png";
        CreateImageButton(*button, { x, 0, x - 1, -1 }, type, image, { 8, 0 });
        RECT r {};
        if (button->m_hWnd) {
            // The next button starts where this one really ends, so the size is read back from the
            // window. The height kept here is where the grids begin.
            button->GetWindowRect(&r);
            x += r.right - r.left;
            m_buttonHeight = r.bottom - r.top;
        }
        m_buttons.emplace(type, std::move(button));
    }
}

CImageButton* CLayoutTypePanel::GetTypeButton(int type) const
{
    auto it = m_buttons.find(type);
    return it == m_buttons.end() ? nullptr : it->second.get();
}

panels::ImageCustomWnd* CLayoutTypePanel::GetGrid(int type) const
{
    auto it = m_grids.find(type);
    return it == m_grids.end() ? nullptr : it->second.grid.get();
}

void CLayoutTypePanel::SelectType(int type, int index)
{
    m_shownType = type;
    // A negative index leaves the remembered template alone, so browsing another type does not
    // lose it.
    if (index >= 0) {
        m_lastType = type;
        m_lastIndex = index;
    }
    for (auto& [id, button] : m_buttons)
        if (button->m_hWnd)
            button->SetCheckState(id == type ? 1 : 0);
    // Before the window exists only the state is kept; the grids need a parent.
    if (!m_hWnd)
        return;
    RECT area {};
    GetClientRect(&area);
    area.top += m_buttonHeight;
    // Each type's grid is built once and then reused. An id outside the range builds nothing, and
    // the loop below hides whatever was shown.
    if (ValidType(type) && !m_grids.count(type)) {
        Grid made { std::make_unique<panels::ImageCustomWnd>(), std::make_unique<CSkinScrollWnd>() };
        made.grid->Create(m_hWnd, area, kColumns);
        made.grid->SetMargins(kMargin, kMargin);
        made.grid->SetAutoScrollBar(true);
        made.grid->SetReserveScrollBar(type == kFirstType);
        made.grid->SetListener(this);
        const std::u16string folder = ThumbnailFolder(type);
        const int count = ThumbnailCount(type);
        for (int id = 0; id < count; ++id)
            made.grid->AddItem({ panels::kItemFrame, type, id, folder + TypeNumber(id + 1) + u".png", u"", u"" });
        made.grid->Layout();
        AttachGridScroll(*made.scroll, made.grid->m_hWnd);
        // Moving the Grid moves only its two pointers; the window objects stay where they are, so
        // their handles and the scroll attachment remain valid.
        m_grids.emplace(type, std::move(made));
    }
    for (auto& [id, grid] : m_grids) {
        // The scroll window is the outer frame if it was created; otherwise the grid window is
        // placed and shown itself.
        HWND frame = grid.scroll->m_hWnd ? grid.scroll->m_hWnd : grid.grid->m_hWnd;
        ::SetWindowPos(frame, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
            SWP_NOZORDER | SWP_NOACTIVATE);
        if (id == type) {
            ::ShowWindow(frame, SW_SHOW);
            grid.grid->ShowWindow(SW_SHOW);
            grid.grid->SelectIndex(index);
        } else {
            ::ShowWindow(frame, SW_HIDE);
            // A hidden grid drops its mark, so an old choice is not still marked when its type is
            // shown again.
            grid.grid->SelectIndex(-1);
        }
        grid.grid->Invalidate(FALSE);
    }
}

LRESULT CLayoutTypePanel::OnTypeButton(WORD, WORD id, HWND, BOOL&)
{
    // The control id is the type id, so 601 to 606 are sent as 14 to 19.
    SendStatistic(kStatKind, id - 587);
    // Going back to the type last applied marks its thumbnail again; other types open with nothing
    // marked.
    SelectType(id, id == m_lastType ? m_lastIndex : -1);
    return 0;
}

void CLayoutTypePanel::OnImageSelected(panels::ImageItem& item)
{
    if (ILayout* layout = UIInterfaceMgr::GetInstance().GetLayout())
        layout->ApplyTemplate(TemplateOf(m_shownType, item.Info().id));
}

LRESULT CLayoutTypePanel::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    for (auto& [id, grid] : m_grids) {
        // The scroll window goes first. If that takes the grid window with it, the grid's handle
        // is null by the next check, so it is not destroyed twice.
        if (grid.scroll->m_hWnd)
            grid.scroll->DestroyWindow();
        if (grid.grid->m_hWnd)
            grid.grid->DestroyWindow();
    }
    m_grids.clear();
    for (auto& [id, button] : m_buttons)
        if (button->m_hWnd)
            button->DestroyWindow();
    m_buttons.clear();
    // Lets the message go on to the base class's map.
    handled = FALSE;
    return 0;
}

} // namespace editor::tools
