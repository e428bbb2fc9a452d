#include "CImageEditWnd.h"

#include "Action/EditActions.h"
#include "Action/IWorkspaceAction.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "PaintHelpers.h"
#include "wingdi.h"
#include "winutf.h"
#include "workspace/CWorkspace.h"

#include <algorithm>
#include <string>

namespace editor {
namespace {

constexpr COLORREF kToolbarColour = RGB(0xF4, 0xF4, 0xF4);
constexpr COLORREF kSideBarColour = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kLineColour = RGB(0xD6, 0xD6, 0xD6);
constexpr COLORREF kTextColour = RGB(0x33, 0x33, 0x33);
constexpr int kTextHeight = 13;

std::u16string Number(long value)
{
    return win32::FromUtf8(std::to_string(value));
}

std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

int HistoryPosition(CWorkspace& workspace)
{
    ObjectManager::CHistoryAllManager* history = workspace.GetHistoryManager();
    return history ? history->GetPosition() : 0;
}

} // namespace

CImageEditWnd::CImageEditWnd() = default;

CImageEditWnd::~CImageEditWnd()
{
    m_canvas.SetWorkspace(nullptr);
    for (OpenPhoto& photo : m_photos)
        photo.workspace->RemoveListener(this);
}

LRESULT CImageEditWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    const Places places = Layout();
    RECT box = places.imageBox;
    m_imageBox.Create(m_hWnd, box, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    RECT canvas = places.canvas;
    m_canvas.Create(m_hWnd, canvas, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    return 0;
}

CImageEditWnd::Places CImageEditWnd::Layout() const
{
    RECT c {};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &c);
    const LONG top = c.top + 1;
    const LONG sideLeft = std::max<LONG>(c.left, c.right - kSideBarWidth);
    const LONG stripTop = std::max<LONG>(kTopToolbarBottom, c.bottom - kBottomStripTop);
    const LONG titleTop = std::max<LONG>(stripTop, c.bottom - kTitleToolbarHeight);
    const LONG boxRight = std::min<LONG>(c.left + kImageBoxWidth, sideLeft);
    Places p {};
    p.topToolbar = { c.left, top, sideLeft, kTopToolbarBottom };
    p.imageBox = { c.left, kTopToolbarBottom, boxRight, stripTop };
    p.canvas = { boxRight, kTopToolbarBottom, sideLeft, stripTop };
    p.bottomStrip = { c.left, stripTop, sideLeft, titleTop };
    p.sideBar = { sideLeft, top, c.right, titleTop };
    p.titleToolbar = { c.left, titleTop, c.right, c.bottom };
    return p;
}

void CImageEditWnd::MoveChildren()
{
    const Places places = Layout();
    if (m_imageBox.m_hWnd)
        m_imageBox.MoveWindow(&places.imageBox, TRUE);
    if (m_canvas.m_hWnd)
        m_canvas.MoveWindow(&places.canvas, TRUE);
    Invalidate(FALSE);
}

LRESULT CImageEditWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    MoveChildren();
    return 0;
}

LRESULT CImageEditWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    const Places p = Layout();
    FillSolid(dc, p.topToolbar, kToolbarColour);
    FillSolid(dc, p.bottomStrip, kToolbarColour);
    FillSolid(dc, p.titleToolbar, kToolbarColour);
    FillSolid(dc, p.sideBar, kSideBarColour);
    FillSolid(dc, { p.topToolbar.left, p.topToolbar.bottom - 1, p.topToolbar.right, p.topToolbar.bottom }, kLineColour);
    FillSolid(dc, { p.sideBar.left, p.sideBar.top, p.sideBar.left + 1, p.sideBar.bottom }, kLineColour);
    FillSolid(dc, { p.titleToolbar.left, p.titleToolbar.top, p.titleToolbar.right, p.titleToolbar.top + 1 }, kLineColour);
    if (const OpenPhoto* photo = Current()) {
        const SIZE size = photo->workspace->GetImageSize();
        const std::u16string info = FileNameOf(photo->workspace->GetFilePath()) + u"  " + Number(size.cx) + u" × "
            + Number(size.cy);
        RECT text = p.topToolbar;
        text.left += 12;
        DrawLabel(dc, info, text, DT_LEFT | DT_VCENTER, kTextColour, kTextHeight);
        text = p.bottomStrip;
        text.right -= 12;
        DrawLabel(dc, Number(photo->workspace->GetZoomPercent()) + u"%", text, DT_RIGHT | DT_VCENTER, kTextColour,
            kTextHeight);
    }
    EndPaint(&paint);
    return 0;
}

CImageEditWnd::OpenPhoto* CImageEditWnd::Current()
{
    return m_current < m_photos.size() ? &m_photos[m_current] : nullptr;
}

const CImageEditWnd::OpenPhoto* CImageEditWnd::Current() const
{
    return m_current < m_photos.size() ? &m_photos[m_current] : nullptr;
}

bool CImageEditWnd::LoadPhoto(const std::u16string& path)
{
    for (size_t i = 0; i < m_photos.size(); ++i) {
        if (m_photos[i].workspace->IsSameFile(path)) {
            Show(i);
            return true;
        }
    }
    auto workspace = std::make_unique<CWorkspace>();
    workspace->SetServices(this);
    if (!workspace->LoadFile(path))
        return false;
    workspace->AddListener(this);
    m_photos.push_back({ std::move(workspace), 0 });
    m_photos.back().savedPosition = HistoryPosition(*m_photos.back().workspace);
    Show(m_photos.size() - 1);
    return true;
}

void CImageEditWnd::Show(size_t index)
{
    m_current = index;
    m_canvas.SetWorkspace(Current() ? Current()->workspace.get() : nullptr);
    RepaintBars();
}

CWorkspace* CImageEditWnd::GetWorkspace()
{
    OpenPhoto* photo = Current();
    return photo ? photo->workspace.get() : nullptr;
}

CWorkspace* CImageEditWnd::FindWorkspace(const std::u16string& path)
{
    for (OpenPhoto& photo : m_photos)
        if (photo.workspace->IsSameFile(path))
            return photo.workspace.get();
    return nullptr;
}

bool CImageEditWnd::IsModified() const
{
    for (const OpenPhoto& photo : m_photos)
        if (HistoryPosition(*photo.workspace) != photo.savedPosition)
            return true;
    return false;
}

void CImageEditWnd::MarkSaved()
{
    if (OpenPhoto* photo = Current())
        photo->savedPosition = HistoryPosition(*photo->workspace);
}

bool CImageEditWnd::RunAction(IWorkspaceAction& action)
{
    CWorkspace* workspace = GetWorkspace();
    if (!workspace)
        return false;
    const int before = HistoryPosition(*workspace);
    const bool record = true, redraw = true;
    workspace->RunAction(action, &record, &redraw);
    RepaintBars();
    return HistoryPosition(*workspace) != before;
}

bool CImageEditWnd::Undo()
{
    CHistoryUndoAction undo;
    return RunAction(undo);
}

bool CImageEditWnd::Redo()
{
    CHistoryRedoAction redo;
    return RunAction(redo);
}

void CImageEditWnd::RepaintBars()
{
    if (m_hWnd)
        Invalidate(FALSE);
    if (m_canvas.m_hWnd)
        m_canvas.Invalidate(FALSE);
}

void CImageEditWnd::OnZoomChanged(int, int)
{
    RepaintBars();
}

void CImageEditWnd::OnCanvasChanged()
{
    RepaintBars();
}

void CImageEditWnd::OnHistoryChanged(int, bool, bool)
{
    RepaintBars();
}

void CImageEditWnd::SetEditState(const std::u16string&, int)
{
}

} // namespace editor
