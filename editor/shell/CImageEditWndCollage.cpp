// Collage mode of the photo-edit window: the collage canvas, its layout tool's commands and its
// size.

#include "Action/EditActions.h"
#include "Action/ToolShapeActions.h"
#include "CCenterFileDialog.h"
#include "CImageEditWnd.h"
#include "suite/db/EditorDb.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "winutf.h"
#include "workspace/CWorkspace.h"

#include <algorithm>

using namespace suite;

namespace editor {
namespace {

// The template of a collage: its folder is the number of cells it starts with; the templates
// hold two to seven cells.
std::u16string FirstTemplateFor(size_t photos)
{
    // The clamp keeps the folder inside the template range whatever the count: no photos give
    // 2\layout_0.json, five give 5\layout_0.json and ten give 7\layout_0.json.
    const size_t cells = std::clamp<size_t>(photos, 2, 7);
    return win32::FromUtf8(std::to_string(cells)) + u"\\layout_0.json";
}

} // namespace

void CImageEditWnd::OpenCollageFromSendList()
{
    EditorDb db;
    // A database that does not open leaves the window as it was, with its present mode and canvas.
    if (!db.Open())
        return;
    const std::vector<StoredPath> stored = db.GetSendCheckPaths();
    db.Close();
    std::vector<std::u16string> paths;
    // Read from the back, so stored paths a, b, c reach the layout as c, b, a. Entries flagged
    // missing are skipped, so the layout can get fewer photos than the list holds, or none.
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        if (!it->missing)
            paths.push_back(it->path);
    OpenLayout(paths);
}

// Switches between the collage and photo editing. Both ways set m_toolMode first, because the side
// bar and the image box are then told to show that mode.
void CImageEditWnd::SetCollageMode(int on)
{
    if (on) {
        IImageBoxList* list = UIInterfaceMgr::EditParts().editToolList;
        // Without the edit list there are no paths to build a canvas from, so the switch is given
        // up before the mode changes.
        if (!list)
            return;
        m_toolMode = kCollageMode;
        // The collage side bar first, so that its type panel hears the new canvas's template.
        if (m_tools.m_hWnd)
            m_tools.ShowWindowById(m_toolMode);
        CreateLayoutCanvas(list->GetPaths());
    } else {
        m_toolMode = kEditMode;
        m_top.EnableEditListButton(true);
        if (m_tools.m_hWnd)
            m_tools.ShowWindowById(m_toolMode);
        // The collage's cell sizes are no selection of the photo.
        m_top.SetSelectionSize(0, 0);
        // The collage is no photo to edit: the photo opened last comes back, or none.
        if (const OpenPhoto* shown = Current(); shown && shown->collage) {
            // Walks back from the newest entry past the collages. With photo, photo, collage,
            // collage the index goes from 4 down to 2 and Show gets 1; if the list holds nothing
            // but collages it reaches 0 and nothing is shown. The collages stay in m_photos.
            size_t photo = m_photos.size();
            while (photo > 0 && m_photos[photo - 1].collage)
                --photo;
            if (photo > 0)
                Show(photo - 1);
            else
                ShowNothing();
        }
    }
    m_imageBox.ShowList(m_toolMode);
    MoveChildren();
}

// Keeps the order of SetCollageMode, mode and side bar before the canvas, but takes the paths from
// the caller instead of the edit list.
void CImageEditWnd::OpenCollage(const std::vector<std::u16string>& paths)
{
    m_toolMode = kCollageMode;
    if (m_tools.m_hWnd)
        m_tools.ShowWindowById(m_toolMode);
    CreateLayoutCanvas(paths);
    m_imageBox.ShowList(m_toolMode);
    MoveChildren();
}

void CImageEditWnd::CreateLayoutCanvas(const std::vector<std::u16string>& paths)
{
    DropPreviews();
    auto workspace = std::make_shared<CWorkspace>(
        std::make_unique<CHistoryStore>(), paths, kDefaultLayoutSize, kDefaultLayoutSize);
    workspace->SetServices(this);
    workspace->SetToolFactory(UIInterfaceMgr::GetToolFactory());
    // With no tool kit, or a kit that makes no tool, the canvas is still opened; CurrentLayoutTool
    // then finds no layout tool and the commands below do nothing.
    if (IEditorToolKit* kit = UIInterfaceMgr::GetToolKit())
        if (std::unique_ptr<ILayoutTool> tool = kit->MakeLayoutTool(*workspace, paths, FirstTemplateFor(paths.size())))
            workspace->AddToolShape(std::move(tool));
    // Listening starts after the tool is in place, so the window is not called back for the set-up
    // above, before the canvas is in m_photos.
    workspace->AddListener(this);
    // The workspace pointer is moved away here and must not be used further down. The last field
    // marks the entry as a collage, which SetCollageMode looks for on the way back to a photo.
    m_photos.push_back({ std::move(workspace), 0, {}, true });
    m_layoutChanged = true;
    m_top.EnableEditListButton(false);
    Show(m_photos.size() - 1);
}

// Null without a workspace, without a current tool or when the current tool is of another kind, so
// callers have to test the result.
ILayoutTool* CImageEditWnd::CurrentLayoutTool()
{
    CWorkspace* workspace = GetWorkspace();
    return workspace ? dynamic_cast<ILayoutTool*>(workspace->GetCurrentTool()) : nullptr;
}

void CImageEditWnd::LayoutChanged()
{
    // Two marks are set: m_layoutChanged answers IsLayoutModified, while the modified flag belongs
    // to the workspace itself.
    m_layoutChanged = true;
    if (CWorkspace* workspace = GetWorkspace())
        workspace->SetModified(true);
    RepaintBars();
}

// Runs one call on the current layout tool and then marks the layout changed, whether or not the
// call altered something. The call is pasted behind tool->, so inside ApplyTemplate it reaches the
// tool's method of that name and not this one again. Without a layout tool the command is dropped.
#define GLIMMORA_LAYOUT_COMMAND(call)                                                                                 \
    if (ILayoutTool* tool = CurrentLayoutTool()) {                                                                    \
        tool->call;                                                                                                   \
        LayoutChanged();                                                                                              \
    }

void CImageEditWnd::SetCellLineValue(int value) { GLIMMORA_LAYOUT_COMMAND(SetCellLineValue(value)) }
void CImageEditWnd::SetBackgroundColor(COLORREF colour) { GLIMMORA_LAYOUT_COMMAND(DrawBackgroundColor(colour)) }
void CImageEditWnd::SetBackgroundSkin(const std::u16string& name) { GLIMMORA_LAYOUT_COMMAND(DrawBackgroundSkin(name)) }
void CImageEditWnd::SetCellLineWidth(int width) { GLIMMORA_LAYOUT_COMMAND(SetCellLineWidth(float(width))) }
void CImageEditWnd::SetCellLineFlag(bool on) { GLIMMORA_LAYOUT_COMMAND(SetCellLineFlag(on)) }
void CImageEditWnd::SetCellLineColor(COLORREF colour) { GLIMMORA_LAYOUT_COMMAND(SetCellLineColor(colour)) }
void CImageEditWnd::ApplyTemplate(const std::u16string& path) { GLIMMORA_LAYOUT_COMMAND(ApplyTemplate(path)) }
void CImageEditWnd::ClearCells() { GLIMMORA_LAYOUT_COMMAND(ClearCells()) }
void CImageEditWnd::PutPhoto(const std::u16string& path) { GLIMMORA_LAYOUT_COMMAND(PutPhoto(path)) }
void CImageEditWnd::FillCells(const std::vector<std::u16string>& paths) { GLIMMORA_LAYOUT_COMMAND(FillCells(paths)) }
void CImageEditWnd::RotateSelectedCell(int direction) { GLIMMORA_LAYOUT_COMMAND(RotateSelectedCell(direction)) }
void CImageEditWnd::SetSelectedCellValue(int value) { GLIMMORA_LAYOUT_COMMAND(SetSelectedCellValue(value)) }
void CImageEditWnd::ClearCellAt(POINT point) { GLIMMORA_LAYOUT_COMMAND(ClearCellAt(point)) }
void CImageEditWnd::RemovePhoto(const std::u16string& path) { GLIMMORA_LAYOUT_COMMAND(RemovePhoto(path)) }

#undef GLIMMORA_LAYOUT_COMMAND

bool CImageEditWnd::IsSelectedCellEmpty()
{
    ILayoutTool* tool = CurrentLayoutTool();
    // No layout tool counts as an empty cell, so a caller that asks before acting on a photo finds
    // nothing to act on.
    return !tool || tool->IsSelectedCellEmpty();
}

int CImageEditWnd::GetFilledCellCount()
{
    ILayoutTool* tool = CurrentLayoutTool();
    return tool ? tool->GetFilledCellCount() : 0;
}

void CImageEditWnd::ExcludeSelectedPhoto()
{
    if (ILayoutTool* tool = CurrentLayoutTool()) {
        tool->ExcludeSelectedPhoto();
        LayoutChanged();
    }
}

void CImageEditWnd::ApplyLayout()
{
    CLayoutApplyAction action;
    RunAction(action, true);
    // Cleared when the action reports a save; an attempt that ended otherwise leaves the layout
    // marked as changed.
    if (action.WasSaved())
        m_layoutChanged = false;
}

bool CImageEditWnd::IsLayoutModified()
{
    // A collage with no filled cell counts as unmodified, even though CreateLayoutCanvas sets the
    // flag for a new canvas. Without a layout tool the flag alone decides.
    ILayoutTool* tool = CurrentLayoutTool();
    if (tool && tool->GetFilledCellCount() == 0)
        return false;
    return m_layoutChanged;
}

void CImageEditWnd::ResizeLayout(std::shared_ptr<CResizeLayoutProperty> property)
{
    CResizeLayoutAction action(std::move(property));
    RunAction(action, false);
}

bool CImageEditWnd::ShowCollageSaveDialog(
    const std::u16string& proposed, const std::u16string& filter, int& filterIndex, std::u16string& chosen)
{
    // A dot before the last slash belongs to a folder: C:\a.b\photo has its dot at 4 and that
    // slash at 6 and so gets no extension, while C:\pics\one.png gives png.
    const size_t dot = proposed.find_last_of(u'.');
    const size_t slash = proposed.find_last_of(u"/\\");
    const std::u16string extension
        = dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash) ? std::u16string() : proposed.substr(dot + 1);
    CCenterFileDialog dialog(FALSE, extension.empty() ? nullptr : extension.c_str(), proposed.c_str(),
        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), GetActiveWindow());
    // The filter index goes both ways: the caller's choice is preselected, and the user's pick is
    // written back after OK. On cancel neither output is touched.
    dialog.m_ofn.nFilterIndex = DWORD(filterIndex);
    if (dialog.DoModal(GetActiveWindow()) != IDOK)
        return false;
    const std::vector<std::u16string> paths = dialog.GetPaths();
    chosen = paths.empty() ? std::u16string() : paths.front();
    filterIndex = int(dialog.m_ofn.nFilterIndex);
    return !chosen.empty();
}

void CImageEditWnd::AddEditFiles(const std::vector<std::u16string>& paths)
{
    editorlists::CThumbListSyncMgr::GetInstance()->AddFiles(paths, 1);
}

} // namespace editor
