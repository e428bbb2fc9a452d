/*
 * Runs the photo-edit window: it lays out the child bars, keeps the list of open photos with one
 * CWorkspace each, and puts one of them, or none, on the canvas. LoadPhoto, Show, ShowNothing and
 * ClosePhotos change m_current, and the bars are refreshed from it afterwards. Effects go through
 * m_queue as previews and come back by a posted message to be committed on the window's thread.
 * Unsaved work is found by comparing a photo's history position with the one noted at its last
 * save. Previews must be dropped before the shown photo changes, since dropping works on the
 * current workspace.
 */
#include "CImageEditWnd.h"

#include "EditorLogin.h"

#include "account/CTallyoManager.h"

#include "Action/EditActions.h"
#include "Action/IWorkspaceAction.h"
#include "Effect/CEffectJob.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "EditorMenus.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "PaintHelpers.h"
#include "StartParameters.h"
#include "ZoomSlider.h"
#include "common/log/CLogEntry.h"
#include "gdiplus.h"
#include "wingdi.h"
#include "winuser.h"
#include "winuserclip.h"
#include "winutf.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <algorithm>
#include <string>

using namespace common;

namespace editor {
namespace {

constexpr COLORREF kBackgroundColour = RGB(0xBA, 0xBA, 0xBA);
constexpr COLORREF kTopLineColour = RGB(0x2A, 0x2A, 0x2A);
// Fits again even when the canvas is in that fit mode already (its size may have changed).
void Fit(CWorkspace& workspace, int mode)
{
    // SetFitMode is called only for a real change of mode; for the same mode the fit is computed
    // again directly.
    if (workspace.GetFitMode() != mode) {
        workspace.SetFitMode(mode);
    } else if (mode == CWorkspace::kFitWindow) {
        workspace.FitToWindow();
    } else {
        workspace.FitWidthOrHeight(mode);
    }
}

// A workspace without a history manager counts as position 0, so it compares equal to a saved
// position of 0 and is not seen as modified.
int HistoryPosition(CWorkspace& workspace)
{
    ObjectManager::CHistoryAllManager* history = workspace.GetHistoryManager();
    return history ? history->GetPosition() : 0;
}

} // namespace

CImageEditWnd::CImageEditWnd()
{
    m_cutUi.SetTarget(this);
}

CImageEditWnd::~CImageEditWnd()
{
    // The queue stops first, while the workspaces its jobs work on are still listed. The listener
    // must be taken off each workspace because a workspace is shared and can outlive this window.
    m_queue.Stop();
    m_canvas.SetWorkspace(nullptr);
    for (OpenPhoto& photo : m_photos)
        photo.workspace->RemoveListener(this);
    // Another window may have registered its parts since; those must not be cleared.
    if (UIInterfaceMgr::GetImageEditWindow() == this)
        UIInterfaceMgr::ClearEditWindowParts();
}

// This one object fills most roles through its different interfaces. The tool info and the two
// lists belong to child windows and are added in OnCreate, once those windows exist.
UIInterfaceMgr::EditWindowParts CImageEditWnd::Parts()
{
    UIInterfaceMgr::EditWindowParts parts;
    parts.window = this;
    parts.rotate = this;
    parts.hue = this;
    parts.sharpness = this;
    parts.history = this;
    parts.effectFilter = this;
    parts.frame = this;
    parts.sticker = this;
    parts.resize = this;
    parts.redEye = this;
    parts.toolLayer = this;
    parts.figure = this;
    parts.signing = this;
    parts.layout = this;
    parts.editToolWnd = this;
    parts.layoutResize = this;
    parts.cutUiToWorkspace = &m_cutUi;
    parts.workspaceToCutUi = &m_cutFeedback;
    return parts;
}

LRESULT CImageEditWnd::OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // The callback captures the bare handle and posts, so the commit runs later from this window's
    // message loop and not inside the queue's callback.
    const HWND self = m_hWnd;
    m_queue.SetFinishedCallback([self] { ::PostMessageW(self, kPreviewDone, 0, 0); });
    const Places places = Layout();
    RECT title = places.titleToolbar;
    m_title.Create(m_hWnd, title, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    RECT box = places.imageBox;
    m_imageBox.Create(m_hWnd, box, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    RECT canvas = places.canvas;
    m_canvas.Create(m_hWnd, canvas, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_canvas.SetContextMenuHandler([this](POINT screen) { ShowCanvasMenu(screen); });
    // The side bar registers itself as a listener: the parts must be there first.
    UIInterfaceMgr::SetEditWindowParts(Parts());
    UIInterfaceMgr::EditParts().editToolList = m_imageBox.GetEditToolList();
    UIInterfaceMgr::EditParts().layoutList = m_imageBox.GetLayoutList();
    RECT top = places.topToolbar;
    m_top.Create(m_hWnd, top, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    if (m_top.m_hWnd) {
        UIInterfaceMgr::EditParts().toolInfo = &m_top;
        // The bar is a listener from here until OnDestroy removes it; the synchroniser is a
        // singleton that does not end with this window.
        editorlists::CThumbListSyncMgr::GetInstance()->AddListener(&m_top);
    }
    RECT bottom = places.bottomStrip;
    m_bottom.Create(m_hWnd, bottom, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_bottom.SetNotifyWnd(m_hWnd);
    m_bottom.SetPhotoAdder([this](const std::vector<std::u16string>& photos) {
        editorlists::CThumbListSyncMgr::GetInstance()->AddFiles(photos, 1);
        // The first photo that can be edited is shown at once.
        for (const std::u16string& photo : photos)
            if (IsEditableFile(photo) && LoadPhoto(photo))
                break;
    });
    // Shares the bottom strip's rectangle and starts hidden; MoveChildren shows one of the two by
    // tool mode.
    m_layoutBottom.Create(m_hWnd, bottom, nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_layoutBottom.SetNotifyWnd(m_hWnd);
    RECT side = places.sideBar;
    m_tools.Create(m_hWnd, side, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    // Made visible where it is seen at once (a window of its own), the side bar's page comes now.
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (create && (create->style & WS_VISIBLE) && (!GetParent() || ::IsWindowVisible(GetParent()))) {
        if (CEditToolWnd* sideBar = SideBar())
            sideBar->ShowCurrentPage(true);
        m_imageBox.ShowCurrentList(true);
    }
    RefreshHistoryButtons();
    UpdateZoomDisplay();
    return 0;
}

LRESULT CImageEditWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Stop, cancel, then clear the callback, so that no finished job posts to a window handle that
    // is going away.
    m_queue.Stop();
    m_queue.CancelAll();
    m_queue.SetFinishedCallback({});
    editorlists::CThumbListSyncMgr::GetInstance()->RemoveListener(&m_top);
    if (UIInterfaceMgr::GetImageEditWindow() == this)
        UIInterfaceMgr::ClearEditWindowParts();
    handled = FALSE;
    return 0;
}

// Cuts the client area into bars from the outside in, below one row kept for the dark line. In a
// small window the clamps keep the strip from rising above the top bar's bottom edge and the image
// box from reaching into the side bar, so the canvas shrinks to nothing before its edges cross.
// Without a window the client area counts as empty.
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

// Applies Layout to the children that exist. The handle tests matter because SetViewMode calls
// this too, and the top bar triggers that from its own creation, before the bottom strips are
// made. The tool mode decides here which bottom strip is visible.
void CImageEditWnd::MoveChildren()
{
    const Places places = Layout();
    if (m_imageBox.m_hWnd)
        m_imageBox.MoveWindow(&places.imageBox, TRUE);
    if (m_canvas.m_hWnd)
        m_canvas.MoveWindow(&places.canvas, TRUE);
    if (m_tools.m_hWnd)
        m_tools.MoveWindow(&places.sideBar, TRUE);
    const bool collage = m_toolMode == kCollageMode;
    if (m_bottom.m_hWnd) {
        m_bottom.MoveWindow(&places.bottomStrip, TRUE);
        m_bottom.ShowWindow(collage ? SW_HIDE : SW_SHOW);
    }
    if (m_layoutBottom.m_hWnd) {
        m_layoutBottom.MoveWindow(&places.bottomStrip, TRUE);
        m_layoutBottom.ShowWindow(collage ? SW_SHOW : SW_HIDE);
    }
    if (m_top.m_hWnd)
        m_top.MoveWindow(&places.topToolbar, TRUE);
    if (m_title.m_hWnd) {
        m_title.MoveWindow(&places.titleToolbar, TRUE);
        m_title.SetMode(m_toolMode);
    }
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
    RECT c {};
    GetClientRect(&c);
    // The children cover all but the top row, the dark line above the bars. The canvas's place
    // is left to the canvas: its picture may be newer than this paint.
    const Places p = Layout();
    for (const RECT& place : { p.topToolbar, p.bottomStrip, p.titleToolbar, p.sideBar, p.imageBox })
        FillSolid(dc, place, kBackgroundColour);
    FillSolid(dc, { c.left, c.top, c.right, c.top + 1 }, kTopLineColour);
    EndPaint(&paint);
    return 0;
}

CImageEditWnd::OpenPhoto* CImageEditWnd::Current()
{
    // SIZE_MAX stands for no photo; the range test covers that value and an empty list alike.
    return m_current < m_photos.size() ? &m_photos[m_current] : nullptr;
}

const CImageEditWnd::OpenPhoto* CImageEditWnd::Current() const
{
    return m_current < m_photos.size() ? &m_photos[m_current] : nullptr;
}

void CImageEditWnd::AddListener(IImageEditWindowListener* listener)
{
    // Null and repeated registrations are ignored, so a listener is told once per event.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CImageEditWnd::RemoveListener(IImageEditWindowListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void CImageEditWnd::Tell(const std::function<void(IImageEditWindowListener&)>& notify)
{
    // A listener may unregister itself while it is told.
    const std::vector<IImageEditWindowListener*> listeners = m_listeners;
    // The second lookup skips a listener that was removed by an earlier one in this round. One
    // that is added during the round waits for the next event.
    for (IImageEditWindowListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            notify(*listener);
}

// Shows a photo, opening it first when it is not open yet; an open one keeps its workspace,
// history and edits. The file is read and decoded before anything visible changes, so false means
// the window is as it was. Listeners get OnImageChanging before the switch and OnImageLoaded after
// it.
bool CImageEditWnd::LoadPhoto(const std::u16string& path)
{
    ImageFileInfo info;
    if (!info.SetPathAndQuery(path))
        return false;
    const auto open = std::find_if(
        m_photos.begin(), m_photos.end(), [&path](const OpenPhoto& photo) { return photo.workspace->IsSameFile(path); });
    std::shared_ptr<CWorkspace> made;
    if (open == m_photos.end()) {
        made = std::make_shared<CWorkspace>();
        made->SetServices(this);
        made->SetToolFactory(UIInterfaceMgr::GetToolFactory());
        // A photo that cannot be decoded changes nothing: the shown one stays and no one is told.
        if (!made->LoadFile(path))
            return false;
    }
    // Taken as an index before the push_back below, which may move the vector's elements and make
    // the iterator invalid.
    const size_t index = made ? m_photos.size() : size_t(open - m_photos.begin());
    Tell([](IImageEditWindowListener& l) { l.OnImageChanging(); });
    // Has to come before Show, because it cleans up the workspace that is current at this moment.
    DropPreviews();
    if (made) {
        made->AddListener(this);
        m_photos.push_back({ std::move(made), 0, info, false });
        // Noted after loading, so that whatever position loading left counts as saved and a fresh
        // photo is unmodified.
        m_photos.back().savedPosition = HistoryPosition(*m_photos.back().workspace);
    }
    Show(index);
    // The original on show belongs to the previous photo; setting the mode again loads the one for
    // this path.
    if (m_viewMode != kViewEdited)
        SetViewMode(m_viewMode);
    Tell([&info](IImageEditWindowListener& l) { l.OnImageLoaded(info); });
    return true;
}

void CImageEditWnd::Show(size_t index)
{
    // Showing the same photo again keeps its pixels; for another one the old photo's layers are
    // released before m_current moves on.
    if (index != m_current)
        HideCurrentPixels();
    // The signing tool belongs to the photo being left, so the pointer must not be carried over.
    m_signingTool = nullptr;
    m_current = index;
    // A photo switched back to comes back as its history left it.
    if (OpenPhoto* shown = Current(); shown && !shown->collage && shown->workspace->GetLayers().empty()
        && !shown->workspace->RestoreFromLastMemento())
        ZP_LOG() << u"photo not restored from its history: " << shown->file.path;
    m_canvas.SetWorkspace(Current() ? Current()->workspace.get() : nullptr);
    ShowImageInfo();
    RefreshHistoryButtons();
    UpdateZoomDisplay();
    RepaintBars();
}

void CImageEditWnd::ShowImageInfo()
{
    const OpenPhoto* photo = Current();
    if (!photo) {
        m_top.SetImageInfo(u"", 0, 0, 0, 0, 0);
        return;
    }
    if (photo->collage) {
        m_top.SetImageInfo(u"", 0, 0, -1, -1, 1);
        return;
    }
    const ImageFileInfo& file = photo->file;
    m_top.SetImageInfo(file.path, file.width, file.height, int64_t(file.fileSize), file.bitsPerPixel, 0);
    m_bottom.OnFileShown(IsInCloudCache(file.path));
}

// Only the shown photo holds pixels: one switched away keeps its history, whose images stay in
// their files, so that many open photos do not hold many decoded pictures.
void CImageEditWnd::HideCurrentPixels()
{
    // A collage is left alone: Show restores layers from history for ordinary photos only.
    if (OpenPhoto* shown = Current(); shown && !shown->collage)
        shown->workspace->ClearLayers();
}

void CImageEditWnd::ShowNothing()
{
    HideCurrentPixels();
    m_current = SIZE_MAX;
    m_signingTool = nullptr;
    m_canvas.SetWorkspace(nullptr);
    ShowImageInfo();
    RefreshHistoryButtons();
    UpdateZoomDisplay();
    RepaintBars();
}

void CImageEditWnd::RefreshHistoryButtons()
{
    CEditToolWnd* side = SideBar();
    if (!side)
        return;
    ObjectManager::CHistoryAllManager* history = GetHistoryManager();
    if (!history) {
        side->OnHistoryChanged(0, false, false);
        return;
    }
    side->OnHistoryChanged(history->GetPosition(), history->CanUndo(), history->CanRedo());
}

// Closes the given photos without asking about unsaved edits; paths that are not open are skipped.
// If the shown photo is among them the window ends up showing nothing and picks no neighbour.
void CImageEditWnd::ClosePhotos(const std::vector<std::u16string>& paths)
{
    for (const std::u16string& path : paths) {
        auto found = std::find_if(m_photos.begin(), m_photos.end(),
            [&path](const OpenPhoto& photo) { return photo.workspace->IsSameFile(path); });
        if (found == m_photos.end())
            continue;
        const size_t index = size_t(found - m_photos.begin());
        const bool current = index == m_current;
        // The preview and the canvas must let go of the workspace before the erase below can free
        // it.
        if (current) {
            DropPreviews();
            ShowNothing();
        }
        found->workspace->RemoveListener(this);
        m_photos.erase(found);
        // Keeps m_current on the same photo when one before it goes: with photo 2 shown, closing
        // photo 0 makes it photo 1.
        if (!current && m_current != SIZE_MAX && index < m_current)
            --m_current;
    }
    // The canvas works with a raw pointer to the original, so it is detached before the original
    // is freed.
    if (!Current() && m_original) {
        m_canvas.SetWorkspace(nullptr);
        m_original.reset();
    }
}

std::u16string CImageEditWnd::GetPhotoPath()
{
    CWorkspace* workspace = GetWorkspace();
    return workspace ? workspace->GetSourcePath() : std::u16string();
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

ObjectManager::CHistoryAllManager* CImageEditWnd::GetHistoryManager()
{
    CWorkspace* workspace = GetWorkspace();
    return workspace ? workspace->GetHistoryManager() : nullptr;
}

bool CImageEditWnd::IsModified() const
{
    // Compares positions and not a flag, so undoing back to the saved state counts as unmodified:
    // saved at 3, two edits give 5, two undos give 3 again. Collages count here, but not in
    // IsShownModified or GetUnsavedFiles.
    for (const OpenPhoto& photo : m_photos)
        if (HistoryPosition(*photo.workspace) != photo.savedPosition)
            return true;
    return false;
}

bool CImageEditWnd::IsShownModified() const
{
    const OpenPhoto* photo = Current();
    return photo && !photo->collage && HistoryPosition(*photo->workspace) != photo->savedPosition;
}

void CImageEditWnd::MarkSaved()
{
    if (OpenPhoto* photo = Current())
        MarkSaved(*photo);
}

// Moves the saved position to the present one, so the history itself stays and undo still works;
// going back past this point makes the photo modified again.
void CImageEditWnd::MarkSaved(OpenPhoto& photo)
{
    photo.savedPosition = HistoryPosition(*photo.workspace);
    // Saved work is no longer unsaved: the edit set's mark goes, or closing would ask again.
    photo.workspace->MarkEdited(0);
    // The top bar shows the file as it is now (its size changed).
    ImageFileInfo saved;
    // If the file cannot be read again the old details stay; the saved position has been updated
    // in either case.
    if (saved.SetPathAndQuery(photo.file.path)) {
        photo.file = saved;
        if (&photo == Current())
            ShowImageInfo();
    }
}

// Gives the flattened picture of an open photo with unsaved edits and names its source path in
// file. Null means that there is nothing to save, that the path is not open, that it is a collage,
// or that the pixels could not be had. The caller owns the surface.
std::unique_ptr<CSurface> CImageEditWnd::EditedPicture(const std::u16string& path, std::u16string& file)
{
    auto found = std::find_if(m_photos.begin(), m_photos.end(),
        [&path](const OpenPhoto& photo) { return !photo.collage && photo.workspace->IsSameFile(path); });
    if (found == m_photos.end() || HistoryPosition(*found->workspace) == found->savedPosition)
        return nullptr;
    CWorkspace& canvas = *found->workspace;
    file = canvas.GetSourcePath();
    if (!canvas.GetLayers().empty())
        return canvas.CreateCanvasSurface();
    // A photo not shown holds no pixels: its history gives them for the save and takes them back.
    if (!canvas.RestoreFromLastMemento())
        return nullptr;
    std::unique_ptr<CSurface> picture = canvas.CreateCanvasSurface();
    // Releases the pixels again so that the rule of only the shown photo holding layers still
    // stands after a save of many photos.
    canvas.ClearLayers();
    return picture;
}

void CImageEditWnd::MarkFileSaved(const std::u16string& file)
{
    // Compares the strings exactly, which suits the source path that EditedPicture hands out for
    // the same photo.
    for (OpenPhoto& photo : m_photos)
        if (!photo.collage && photo.workspace->GetSourcePath() == file)
            MarkSaved(photo);
}

std::vector<std::u16string> CImageEditWnd::GetUnsavedFiles() const
{
    std::vector<std::u16string> files;
    for (const OpenPhoto& photo : m_photos)
        if (!photo.collage && HistoryPosition(*photo.workspace) != photo.savedPosition)
            files.push_back(photo.workspace->GetSourcePath());
    return files;
}

CWorkspace* CImageEditWnd::ZoomTarget()
{
    if (!GetWorkspace())
        return nullptr;
    // In the original view the zoom commands act on the untouched copy, as that is what the canvas
    // shows. Without an open photo there is no target, even if an original is still held.
    return m_viewMode == kViewOriginal && m_original ? m_original.get() : GetWorkspace();
}

void CImageEditWnd::ZoomActualSize()
{
    if (CWorkspace* target = ZoomTarget())
        target->ZoomActualSize();
}

void CImageEditWnd::ZoomFitWindow()
{
    if (CWorkspace* target = ZoomTarget())
        Fit(*target, CWorkspace::kFitWindow);
}

void CImageEditWnd::ZoomFitWidth()
{
    if (CWorkspace* workspace = GetWorkspace())
        Fit(*workspace, CWorkspace::kFitWidth);
}

void CImageEditWnd::ZoomFitHeight()
{
    if (CWorkspace* workspace = GetWorkspace())
        Fit(*workspace, CWorkspace::kFitHeight);
}

void CImageEditWnd::RefitImage()
{
    // Left out in the original and side-by-side views, where the edited workspace is not shown
    // alone.
    if (CWorkspace* workspace = GetWorkspace(); workspace && m_viewMode == kViewEdited)
        Fit(*workspace, CWorkspace::kFitWindow);
}

void CImageEditWnd::ZoomIn()
{
    if (CWorkspace* target = ZoomTarget())
        target->ZoomIn();
}

void CImageEditWnd::ZoomOut()
{
    if (CWorkspace* target = ZoomTarget())
        target->ZoomOut();
}

void CImageEditWnd::SetZoom(int percent)
{
    if (CWorkspace* target = ZoomTarget())
        target->SetZoomPercent(percent);
}

void CImageEditWnd::CopyToClipboard()
{
    CWorkspace* workspace = GetWorkspace();
    if (!workspace)
        return;
    std::unique_ptr<CSurface> flat = workspace->CreateCanvasSurface();
    if (!flat)
        return;
    std::unique_ptr<Gdiplus::Bitmap> picture = ToGdiplusBitmap(*flat);
    HBITMAP bitmap = nullptr;
    // The clipboard bitmap is flattened over opaque white, so transparent parts of the canvas come
    // out white.
    if (!picture || picture->GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &bitmap) != Gdiplus::Ok || !bitmap)
        return;
    if (!::OpenClipboard(m_hWnd)) {
        ::DeleteObject(bitmap);
        return;
    }
    ::EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the bitmap and it must not be deleted here;
    // only a refused one is still ours to free.
    if (!::SetClipboardData(CF_BITMAP, bitmap))
        ::DeleteObject(bitmap);
    ::CloseClipboard();
}

// Stores the mode even when no photo is open, so that LoadPhoto can apply it to the next one. For
// the other views a second workspace is loaded from the file on disk and kept while the path stays
// the same.
void CImageEditWnd::SetViewMode(int mode)
{
    if (mode < kViewEdited || mode > kViewBoth)
        return;
    m_viewMode = mode;
    CWorkspace* current = GetWorkspace();
    if (current && mode != kViewEdited) {
        const std::u16string path = current->GetSourcePath();
        if (!m_original || !m_original->IsSameFile(path)) {
            auto original = std::make_unique<CWorkspace>();
            if (original->LoadFile(path))
                m_original = std::move(original);
            else
                m_original.reset();
        }
    }
    if (current && mode == kViewOriginal && m_original)
        m_canvas.SetWorkspace(m_original.get());
    else if (current && mode == kViewBoth && m_original)
        m_canvas.SetComparison(current, m_original.get());
    else
        m_canvas.SetWorkspace(current);
    // The canvas content may have changed in kind, so the layout and zoom display are brought up
    // to date before the listeners hear of it.
    MoveChildren();
    UpdateZoomDisplay();
    Tell([mode](IImageEditWindowListener& l) { l.OnViewModeChanged(mode); });
}

bool CImageEditWnd::IsCloudDrivePhoto()
{
    const std::u16string path = GetPhotoPath();
    return !path.empty() && IsInCloudCache(path);
}

// Chooses the menu by mode and by what lies under the pointer. The point comes in screen
// coordinates, which the menu needs, while the collage tool takes canvas coordinates, so a
// converted copy is made.
void CImageEditWnd::ShowCanvasMenu(POINT screen)
{
    auto choose = [&](std::span<const MenuItem> items, const std::set<UINT>& greyed) {
        return m_chooseMenu ? m_chooseMenu(items, greyed, screen)
                            : ShowEditorMenu(m_canvas.m_hWnd ? m_canvas.m_hWnd : m_hWnd, items, greyed, screen,
                                TPM_RIGHTBUTTON);
    };
    if (m_toolMode == kCollageMode) {
        ILayoutTool* tool = CurrentLayoutTool();
        if (!tool)
            return;
        POINT point = screen;
        if (m_canvas.m_hWnd)
            m_canvas.ScreenToClient(&point);
        // This both tests for a cell and selects it, so the cell commands that follow act on the
        // cell that was clicked.
        const bool onCell = tool->SelectCellAt(point);
        const UINT chosen = onCell ? choose(LayoutCellMenuItems(), LayoutCellMenuGreyed(tool->IsSelectedCellEmpty()))
                                   : choose(LayoutBgMenuItems(), LayoutBgMenuGreyed(tool->GetFilledCellCount() > 0));
        if (chosen)
            OnLayoutMenuCommand(chosen, point);
        return;
    }
    MenuState state;
    state.cloudPhoto = IsCloudDrivePhoto();
    std::set<UINT> greyed = WorkspaceMenuGreyed(state);
    // Removing from the basket is the photo lists' work.
    if (!UIInterfaceMgr::GetToolThumbList())
        greyed.insert(kMenuWorkspaceRemove);
    if (const UINT chosen = choose(WorkspaceMenuItems(), greyed))
        OnWorkspaceMenuCommand(chosen);
}

void CImageEditWnd::OnLayoutMenuCommand(UINT command, POINT canvasPoint)
{
    switch (command) {
    case kMenuLayoutFit: ZoomFitWindow(); break;
    case kMenuLayoutActualSize: ZoomActualSize(); break;
    case kMenuLayoutSaveAs: ApplyLayout(); break;
    case kMenuLayoutEmpty: ClearCells(); break;
    case kMenuLayoutFill: {
        IImageBoxList* list = UIInterfaceMgr::EditParts().layoutList;
        if (!list || !list->GetLayoutThumbList())
            break;
        std::vector<std::u16string> paths = list->GetPaths();
        // Only the first kFillLimit photos of the list are used; an empty list leaves the cells as
        // they are.
        if (paths.size() > CLayoutBottomToolbar::kFillLimit)
            paths.resize(CLayoutBottomToolbar::kFillLimit);
        if (!paths.empty())
            FillCells(paths);
        break;
    }
    case kMenuCellRemove: ClearCellAt(canvasPoint); break;
    case kMenuCellRotateRight: RotateSelectedCell(90); break;
    case kMenuCellRotateLeft: RotateSelectedCell(-90); break;
    case kMenuCellRemoveFromBasket: ExcludeSelectedPhoto(); break;
    default: break;
    }
}

void CImageEditWnd::OnWorkspaceMenuCommand(UINT command)
{
    // A negative index marks a command that is not reported; 0 is a valid index.
    if (const int click = WorkspaceMenuClickIndex(command); click >= 0)
        SendClick(22, click);
    switch (command) {
    case kMenuWorkspaceActualSize: ZoomActualSize(); break;
    case kMenuWorkspaceFit: ZoomFitWindow(); break;
    case kMenuWorkspaceCopy: CopyToClipboard(); break;
    case kMenuWorkspaceRemove:
        // The strip's selected photo, the one shown, leaves the basket once the menu is done.
        if (IToolThumbList* list = UIInterfaceMgr::GetToolThumbList())
            list->RemoveSelectedLater();
        break;
    default:
        // Other commands are translated to an edit command and sent on; 0 means there is no such
        // command and nothing happens.
        if (const int edit = EditCommandOfMenu(command))
            UIInterfaceMgr::SendEditCommand(edit);
        break;
    }
}

void CImageEditWnd::SendClick(int kind, int index)
{
    if (m_sendClick)
        m_sendClick(kind, index);
    else
        account::CTallyoManager::GetInstance().Send(kind, index);
}

// Handles Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y and Ctrl+C. True means the key is used up, even when there
// was nothing to undo or copy; other keys return false.
bool CImageEditWnd::OnEditKeyDown(UINT key, bool ctrl, bool shift)
{
    if (!ctrl)
        return false;
    switch (key) {
    case 'Z':
        if (shift)
            Redo();
        else
            Undo();
        return true;
    case 'Y':
        Redo();
        return true;
    case 'C':
        if (GetWorkspace())
            CopyToClipboard();
        return true;
    default: return false;
    }
}

// The result says whether the history position moved, not whether the action ran: an action that
// leaves no history step gives false.
bool CImageEditWnd::RunAction(IWorkspaceAction& action, bool record)
{
    CWorkspace* workspace = GetWorkspace();
    if (!workspace)
        return false;
    const int before = HistoryPosition(*workspace);
    const bool redraw = true;
    workspace->RunAction(action, &record, &redraw);
    RepaintBars();
    return HistoryPosition(*workspace) != before;
}

void CImageEditWnd::QueuePreview(std::shared_ptr<CStateEffectFunction> effect)
{
    OpenPhoto* photo = Current();
    if (!photo || !effect)
        return;
    // Only the newest setting matters while a slider is dragged, so waiting previews are cancelled
    // before the next one is prepared.
    m_queue.CancelAll();
    std::shared_ptr<CEffectJob> job = CEffectJob::Prepare(photo->workspace, effect);
    // With no job, or with the queue not running, the effect is applied here at once and
    // unrecorded, as a preview should be.
    if (!job || !m_queue.IsRunning()) {
        // Strategies that need the canvas run on this thread.
        const bool record = false, redraw = true;
        photo->workspace->PushHistory(effect, &record, &redraw);
        return;
    }
    m_queue.Queue(std::move(job));
    if (m_hWnd)
        SetTimer(kPreviewProgressTimer, kPreviewProgressMs);
}

// Cancels waiting work first, then takes down a preview already on the canvas; marking the
// workspace modified makes it draw its real content again.
void CImageEditWnd::DropPreviews()
{
    m_queue.CancelAll();
    CWorkspace* workspace = GetWorkspace();
    if (workspace && workspace->GetPreviewPicture()) {
        workspace->DropPreviewPicture();
        workspace->SetModified(true);
    }
}

void CImageEditWnd::ShowPreviewProgress()
{
    std::shared_ptr<CEffectJob> job = m_queue.GetActiveJob();
    // Its shown-size picture is up: the full size follows without a box over it.
    if (job && job->IsRefining())
        job.reset();
    const std::shared_ptr<CWorkspace> canvas = job ? job->GetWorkspace() : nullptr;
    const std::shared_ptr<CWorkspace> shown = m_progressCanvas.lock();
    // The progress box has moved to another canvas or is no longer needed. It is closed on the old
    // one only if it is still open there and shows an effect's progress, so another kind of
    // progress is not disturbed.
    if (shown && shown != canvas && shown->GetProgress() >= 0
        && shown->GetProgressStyle() == CWorkspace::kProgressEffect) {
        shown->SetProgress(100);
        shown->SetModified(true);
    }
    // Held weakly, so remembering where the box is does not keep a closed photo's workspace alive.
    m_progressCanvas = canvas;
    if (!canvas) {
        if (m_hWnd)
            KillTimer(kPreviewProgressTimer);
        return;
    }
    // 99 and 100 belong to the end of the step: the box stays until the commit hides it.
    canvas->SetProgress(std::min(job->GetPercent(), 98));
}

LRESULT CImageEditWnd::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled)
{
    if (id != kPreviewProgressTimer) {
        handled = FALSE;
        return 0;
    }
    ShowPreviewProgress();
    return 0;
}

void CImageEditWnd::QueueEffect(std::shared_ptr<CStateEffectFunction> effect)
{
    QueuePreview(std::move(effect));
}

void CImageEditWnd::QueueAction(std::unique_ptr<IWorkspaceAction> action)
{
    if (!action)
        return;
    // Hue and rotate actions can be turned into effect functions and go through the queue. Other
    // actions run at once, unrecorded, and are freed when this method returns.
    if (auto* hue = dynamic_cast<CImageHueAction*>(action.get()))
        QueuePreview(hue->MakeFunction(GetWorkspace()));
    else if (auto* rotate = dynamic_cast<CRotateAction*>(action.get()))
        QueuePreview(rotate->MakeFunction(GetWorkspace()));
    else
        RunAction(*action, false);
}

// Takes one finished job and commits it to the shown workspace. A job that has put up its
// shown-size picture goes back into the queue for the full size, and the result tells whether that
// worked; a completed or dropped one ends here with false.
bool CImageEditWnd::CommitFinishedPreviews()
{
    std::shared_ptr<CEffectJob> job = m_queue.TakeFinished();
    if (!job)
        return false;
    CWorkspace* workspace = GetWorkspace();
    const bool redraw = true;
    switch (job->Commit(workspace, &redraw)) {
    case CEffectJob::CommitResult::Shown: return m_queue.Queue(std::move(job));
    case CEffectJob::CommitResult::Done:
        // The step may have changed the picture's size, as a rotation does, so a canvas in fit
        // mode is fitted again; other zooms are left alone.
        if (workspace->GetFitMode() == CWorkspace::kFitWindow)
            workspace->FitToWindow();
        break;
    case CEffectJob::CommitResult::Dropped: break;
    }
    RepaintBars();
    return false;
}

LRESULT CImageEditWnd::OnPreviewDone(UINT, WPARAM, LPARAM, BOOL&)
{
    CommitFinishedPreviews();
    return 0;
}

LRESULT CImageEditWnd::OnZoomSlider(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (CWorkspace* target = ZoomTarget())
        target->SetZoomPercent(SliderPosToZoom(int(wParam)));
    return 0;
}

void CImageEditWnd::RepaintBars()
{
    if (m_hWnd)
        Invalidate(FALSE);
    if (m_canvas.m_hWnd)
        m_canvas.Invalidate(FALSE);
}

void CImageEditWnd::OnZoomChanged(int zoomPercent, int fitMode)
{
    // Button states are 2 for fit to window, 1 for actual size, 0 for free zoom and 3 for the
    // rest, which includes fit width and fit height. The collage bar below gives those two 2
    // instead, so the two values cannot be shared.
    int state = 3;
    if (fitMode == CWorkspace::kFitWindow)
        state = 2;
    else if (fitMode == CWorkspace::kActualSize)
        state = 1;
    else if (fitMode == CWorkspace::kFreeZoom)
        state = 0;
    m_bottom.SetZoom(zoomPercent);
    m_bottom.SetZoomButtons(state);
    if (m_toolMode == kCollageMode) {
        // The collage bar: every fitted mode presses fit, actual size presses set size.
        int layoutState = 3;
        if (fitMode == CWorkspace::kFitWindow || fitMode == CWorkspace::kFitWidth || fitMode == CWorkspace::kFitHeight)
            layoutState = 2;
        else if (fitMode == CWorkspace::kActualSize)
            layoutState = 1;
        else if (fitMode == CWorkspace::kFreeZoom)
            layoutState = 0;
        m_layoutBottom.SetZoom(zoomPercent);
        m_layoutBottom.SetViewButtonState(layoutState);
    }
    RepaintBars();
}

void CImageEditWnd::UpdateZoomDisplay()
{
    CWorkspace* target = ZoomTarget();
    // The side-by-side view has no zoom of its own.
    if (!target || m_viewMode == kViewBoth) {
        m_bottom.SetZoom(0);
        m_bottom.SetZoomButtons(3);
        m_bottom.EnableZoomControls(false);
        return;
    }
    m_bottom.EnableZoomControls(true);
    OnZoomChanged(target->GetZoomPercent(), target->GetFitMode());
}

void CImageEditWnd::OnCanvasChanged()
{
    // The comparison is set again after a change of the canvas so that the side-by-side view
    // follows the edited picture.
    if (m_viewMode == kViewBoth && m_original)
        m_canvas.SetComparison(GetWorkspace(), m_original.get());
    RepaintBars();
}

void CImageEditWnd::OnHistoryChanged(int count, bool canUndo, bool canRedo)
{
    if (CEditToolWnd* side = SideBar())
        side->OnHistoryChanged(count, canUndo, canRedo);
    RepaintBars();
}

// The edit set keeps which photos hold unsaved edits: the strip's edited mark, the collage
// button's and the closing questions read it there.
void CImageEditWnd::SetEditState(const std::u16string& path, int state)
{
    editorlists::CThumbListSyncMgr::GetInstance()->SetState(path, state);
}

} // namespace editor
