/*
 * Layers the canvas tools over what the program has already registered. ToolKit and
 * MainAreaWindows wrap the registered tool kit and window switcher, forward calls to them through
 * raw inner pointers, and add stamp actions, collage cell bars and fallback panels. A single
 * static Installed object owns the wrappers, because the hubs hold only their addresses.
 * Installing reads each inner pointer before registering its wrapper; uninstalling restores an
 * inner pointer only where the wrapper is still the registered one. The side bar is tracked
 * separately through g_liveSideBar, which the edit-window wrapper consults when the program has no
 * layout-type panel of its own.
 */
#include "tools/hub/EditorToolsSetup.h"

#include "tools/collage/CLayoutTool.h"
#include "tools/collage/CLayoutWnd.h"
#include "tools/collage/CZPBitmapLayoutBarWnd.h"
#include "tools/collage/DriveCloudPhotos.h"
#include "tools/collage/LayoutTemplate.h"
#include "tools/hub/UIInterfaceMgr.h"
#include "tools/signing/CSigningTool.h"
#include "tools/signing/SigningActions.h"

#include "shell/UIInterfaceMgr.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"
#include "shlwapi.h"

#include <algorithm>

#include <memory>

namespace editor::tools {

namespace {

using ShellHub = ::editor::UIInterfaceMgr;

// Non-owning pointer to the m_window member of a CollageSideBar. It is set once that window has
// been created and cleared by the destructor of the same object.
CLayoutWnd* g_liveSideBar = nullptr;

// The collage side bar as the program's side-bar window.
class CollageSideBar : public IPlugInWindow {
public:
    // The comparison matters when two side bars overlap: if B was created after A, destroying A
    // must leave the pointer on B. The body runs before m_window is destroyed, so the pointer is
    // cleared while the object still exists.
    ~CollageSideBar() override
    {
        if (g_liveSideBar == &m_window)
            g_liveSideBar = nullptr;
    }
    HWND Create(HWND parent, const RECT& rect, DWORD style) override
    {
        HWND made = m_window.Create(parent, rect);
        if (!made)
            return nullptr;
        // CLayoutWnd::Create is not given the style, so a caller asking for a hidden window gets
        // it hidden here. Of the style bits, only WS_VISIBLE has an effect.
        if (!(style & WS_VISIBLE))
            m_window.ShowWindow(SW_HIDE);
        // Published only after creation succeeded, so a failed Create leaves the previous side bar
        // in place.
        g_liveSideBar = &m_window;
        return made;
    }
    HWND GetHwnd() const override { return m_window.m_hWnd; }

private:
    CLayoutWnd m_window;
};

// The stamp's add action: the program hands over no canvas when it asks for the action, so the
// stamp is made when the action runs on one.
class AddStampAction : public IWorkspaceAction {
public:
    AddStampAction(int kind, std::shared_ptr<SignatureData> data, ISigningTool** added)
        : m_kind(kind)
        , m_data(std::move(data))
        , m_added(added)
    {
    }
    // Builds the real add action on the canvas it is given, fills in the picture, then runs it.
    // The inner action lives only for this call; the stamp pointer is handed out after it has been
    // performed.
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override
    {
        CSigningAddAction add(workspace, m_kind, std::make_shared<SigningProperty>());
        CSigningTool* stamp = add.GetTool();
        // The cast yields null for a stamp that is not a picture, which then skips the image. The
        // picture goes in before the add is performed, so the stamp already has its content at
        // that point.
        if (auto* picture = dynamic_cast<CSigningImageTool*>(stamp); picture && m_data && m_data->image)
            picture->SetImage(*m_data->image);
        add.PerformAction(result, workspace, record, redraw);
        if (m_added)
            *m_added = stamp;
    }

private:
    int m_kind;
    std::shared_ptr<SignatureData> m_data;
    // Address of the caller's variable, written when the action runs and not when it is made, so
    // that variable must live at least until then. Null means the caller does not want the stamp.
    ISigningTool** m_added;
};

// Kind 0 gives the stamp a fresh description (and the panel's picture, for a picture stamp).
class EditStampAction : public CSigningEditAction {
public:
    // The base gets a null canvas because none is known yet; the one that counts arrives with
    // PerformAction.
    EditStampAction(std::shared_ptr<SignatureData> data)
        : CSigningEditAction(nullptr, std::make_shared<SigningProperty>())
        , m_data(std::move(data))
    {
    }
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override
    {
        // The base edit runs first, and the target is looked up afterwards on the same canvas, so
        // the picture is set on the stamp with its new description already applied.
        CSigningEditAction::PerformAction(result, workspace, record, redraw);
        CSigningTool* stamp = workspace ? FindTarget(*workspace) : nullptr;
        if (auto* picture = dynamic_cast<CSigningImageTool*>(stamp); picture && m_data && m_data->image)
            picture->SetImage(*m_data->image);
    }

private:
    std::shared_ptr<SignatureData> m_data;
};

// The program's kit with the signature's actions, and a cell bar on every collage tool.
class ToolKit : public IEditorToolKit {
public:
    // Null when no kit was registered before installing, and again after uninstalling. The red-eye
    // and collage makers then answer null, while the signature actions below do not depend on it.
    IEditorToolKit* inner { nullptr };

    std::unique_ptr<IRedEyeTool> MakeRedEyeTool(CWorkspace& canvas, int radius) override
    {
        return inner ? inner->MakeRedEyeTool(canvas, radius) : nullptr;
    }
    std::unique_ptr<ILayoutTool> MakeLayoutTool(CWorkspace& canvas, const std::vector<std::u16string>& paths,
        const std::u16string& templatePath) override
    {
        // A photo count without templates of its own (below two, above seven) starts from the
        // nearest type's first template.
        std::u16string start = templatePath;
        // The cap keeps the conversion from size_t to int in range: 5000 paths are passed on as
        // 1000, and 3 paths as 3.
        if (!PathFileExistsW(GetTemplatePath(start).c_str()))
            start = DefaultTemplateFor(int(std::min<size_t>(paths.size(), 1000)));
        std::unique_ptr<ILayoutTool> made = inner ? inner->MakeLayoutTool(canvas, paths, start) : nullptr;
        // The collage tool takes ownership of the bar. A null result, or a layout tool of another
        // class, is returned as it came.
        if (auto* collage = dynamic_cast<CLayoutTool*>(made.get()))
            collage->AdoptCellBar(std::make_unique<CZPBitmapLayoutBarWnd>(&canvas));
        return made;
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningAddAction(
        int kind, std::shared_ptr<SignatureData> data, ISigningTool** added) override
    {
        // Cleared at once, so the caller reads null until the action has run.
        if (added)
            *added = nullptr;
        return std::make_unique<AddStampAction>(kind, std::move(data), added);
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningEditAction(
        int kind, int number, const std::u16string& text, std::shared_ptr<SignatureData> data) override
    {
        // The type of the second argument selects the constructor of CSigningEditAction, so the
        // casts are significant: a size of 12 travels as the float 12.0, a switch as a bool, a
        // colour as a COLORREF and an anchor as a plain int. An unlisted kind gives null.
        switch (kind) {
        case CSigningEditAction::kProperty: return std::make_unique<EditStampAction>(std::move(data));
        case CSigningEditAction::kFontName: return std::make_unique<CSigningEditAction>(kind, text, nullptr);
        case CSigningEditAction::kFontSize:
            return std::make_unique<CSigningEditAction>(kind, float(unsigned(number)), nullptr);
        case CSigningEditAction::kBold:
        case CSigningEditAction::kUnderline:
        case CSigningEditAction::kItalic:
        case CSigningEditAction::kStrikeOut: return std::make_unique<CSigningEditAction>(kind, number != 0, nullptr);
        case CSigningEditAction::kTextColour:
            return std::make_unique<CSigningEditAction>(kind, COLORREF(number), nullptr);
        case CSigningEditAction::kAnchor: return std::make_unique<CSigningEditAction>(kind, number, nullptr);
        default: return nullptr;
        }
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningApplyAction(int kind, int placement) override
    {
        return std::make_unique<CSigningApplyAction>(kind, placement);
    }
};

// The program's edit window with the collage side bar's parts added.
class EditWindow : public IEditWindowInterfaces {
public:
    // Must be set before any method is called, since the forwards do not test it. MainAreaWindows
    // hands this object out only after setting it to a live window.
    IEditWindowInterfaces* inner { nullptr };

    IImageEditWindow* GetImageEditWindow() override { return inner->GetImageEditWindow(); }
    HWND GetTopToolbarWindow() override { return inner->GetTopToolbarWindow(); }
    IWorkspaceToolInfo* GetTopToolbar() override { return inner->GetTopToolbar(); }
    IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() override { return inner->GetWorkspaceToCutUi(); }
    IRemoveRedEye* GetRemoveRedEye() override { return inner->GetRemoveRedEye(); }
    bool HasEditToolWnd() override { return inner->HasEditToolWnd(); }
    int GetCurrentToolId() override { return inner->GetCurrentToolId(); }
    IToolThumbList* GetLayoutToolList() override { return inner->GetLayoutToolList(); }
    IToolThumbList* GetEditToolList() override { return inner->GetEditToolList(); }
    IBaseThumbList* GetLayoutBaseList() override { return inner->GetLayoutBaseList(); }
    IBaseThumbList* GetEditToolBaseList() override { return inner->GetEditToolBaseList(); }
    ILayoutThumbList* GetLayoutThumbList() override { return inner->GetLayoutThumbList(); }
    ILayoutType* FindLayoutType() override
    {
        if (ILayoutType* own = inner->FindLayoutType())
            return own;
        // The handle is tested as well as the pointer, because the side-bar object can outlive its
        // window.
        return g_liveSideBar && g_liveSideBar->m_hWnd ? g_liveSideBar->GetLayoutType() : nullptr;
    }
    ILayout* GetLayout() override
    {
        ILayout* own = inner->GetLayout();
        return own ? own : ShellHub::GetLayout();
    }
    ILayoutReSize* GetLayoutReSize() override
    {
        ILayoutReSize* own = inner->GetLayoutReSize();
        return own ? own : ShellHub::GetLayoutReSize();
    }
};

// Passes the program's switcher through, but answers its own EditWindow in place of the real one.
// There is a single m_edit, retargeted on every FindEditWindow call, so an answer kept from an
// earlier message may point at a different window or at none.
class MainAreaWindows : public IMainAreaWindows {
public:
    IMainAreaWindows* inner { nullptr };

    int GetShownWindowId() override { return inner->GetShownWindowId(); }
    IEditWindowInterfaces* FindEditWindow() override
    {
        m_edit.inner = inner->FindEditWindow();
        return m_edit.inner ? &m_edit : nullptr;
    }
    IBasketWindowInterfaces* FindBasketWindow() override { return inner->FindBasketWindow(); }

private:
    EditWindow m_edit;
};

// Everything that is registered by address. It has to stay alive while the hubs may still call
// into it, which the function-local static below ensures.
struct Installed {
    ToolKit kit;
    MainAreaWindows windows;
    DriveCloudPhotos cloud { [] { return GetEditorCloudDrive(); } };
    bool on { false };
};

Installed& TheInstalled()
{
    static Installed installed;
    return installed;
}

} // namespace

// The flag makes a second call harmless. Without it, GetToolKit would return s.kit itself, inner
// would point back at its own wrapper, and MakeRedEyeTool would call itself without end.
void InstallEditorTools()
{
    Installed& s = TheInstalled();
    if (s.on)
        return;
    s.on = true;
    RegisterSigningEffects(true);
    ShellHub::SetCollageSideBarFactory([]() -> std::unique_ptr<IPlugInWindow> { return std::make_unique<CollageSideBar>(); });
    s.kit.inner = ShellHub::GetToolKit();
    ShellHub::SetToolKit(&s.kit);
    UIInterfaceMgr& hub = UIInterfaceMgr::GetInstance();
    s.windows.inner = hub.GetMainAreaWindows();
    // With no switcher registered there is nothing to forward to, so the wrapper stays out.
    if (s.windows.inner)
        hub.SetMainAreaWindows(&s.windows);
    // Collage cells know the drive's photos through the suite's drive, unless the program
    // registered a source of its own.
    if (!GetCloudPhotoSource())
        SetCloudPhotoSource(&s.cloud);
}

// Each part is taken out only if it is still the registered one, so a replacement the program made
// in the meantime survives. The inner pointers are cleared last, once they have been used for
// restoring.
void UninstallEditorTools()
{
    Installed& s = TheInstalled();
    if (!s.on)
        return;
    s.on = false;
    UIInterfaceMgr& hub = UIInterfaceMgr::GetInstance();
    if (hub.GetMainAreaWindows() == &s.windows)
        hub.SetMainAreaWindows(s.windows.inner);
    if (ShellHub::GetToolKit() == &s.kit)
        ShellHub::SetToolKit(s.kit.inner);
    if (GetCloudPhotoSource() == &s.cloud)
        SetCloudPhotoSource(nullptr);
    ShellHub::SetCollageSideBarFactory({});
    RegisterSigningEffects(false);
    s.kit.inner = nullptr;
    s.windows.inner = nullptr;
}

CLayoutWnd* GetLiveCollageSideBar()
{
    return g_liveSideBar;
}

} // namespace editor::tools
