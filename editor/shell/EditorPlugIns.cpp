/*
 * Connects the photo-edit window, its side-bar panels, the canvas tools and the click statistics
 * through interfaces. Small adapter classes forward calls from one side's interface to the other's
 * implementation, and InstallEditorPlugIns registers them as hosts, factories and kits. Requests
 * for a part of the window go to UIInterfaceMgr at the time of the call, so a part registered
 * later is found without a new install. The registered objects live in one static PlugIns;
 * UninstallEditorPlugIns takes the registrations back in reverse order.
 */
#include "EditorPlugIns.h"

#include "CEditToolWnd.h"
#include "CImageEditTopToolbar.h"
#include "ContentCompoSize.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/EffectItemFactory.h"

#include "PanelHub.h"
#include "SideBarPopups.h"
#include "SideBarTabs.h"
#include "StartParameters.h"
#include "UIInterfaceMgr.h"
#include "account/CTallyoManager.h"
#include "lists/font/CFontListWnd.h"
#include "tools/canvas/COutfocusShapeTool.h"
#include "tools/canvas/ToolFactory.h"
#include "tools/collage/CLayoutTool.h"
#include "tools/hub/EditorToolsSetup.h"
#include "tools/hub/UIInterfaceMgr.h"

#include <memory>

namespace editor {
namespace {

// The font buttons' drop-down: the photo lists' pop-up, made for the panel that asks.
class FontListPopup final : public panels::IFontList {
public:
    // The window is destroyed while m_popup still exists; a popup that was never created has no
    // handle and is skipped.
    ~FontListPopup() override
    {
        if (m_popup.m_hWnd)
            m_popup.DestroyWindow();
    }
    bool Create(HWND anchor, const std::u16string& face, panels::IFontListNotify* listener) override
    {
        return m_popup.Create(anchor, face, listener) != nullptr;
    }
    void SetOwnerWindow(HWND owner) override { m_popup.SetOwnerWindow(owner); }
    void Show() override { m_popup.Show(); }
    void Hide() override { m_popup.Hide(); }

private:
    editorlists::CFontListWnd m_popup;
};

// Builds a new page for a side-bar tab on each call and hands over its ownership: 0 composition, 1
// revise, 2 effect, 3 decorate. Another number gives null, which the caller has to expect.
std::unique_ptr<ISideBarPage> MakePage(int tab)
{
    switch (tab) {
    case 0: return std::make_unique<PanelPage<panels::TabComposition>>();
    case 1: return std::make_unique<PanelPage<panels::TabRevise>>();
    case 2: return std::make_unique<PanelPage<panels::TabEffect>>();
    case 3: {
        // The cast below yields null for no parameter or one of another kind, and the page then
        // keeps its own start item.
        auto page = std::make_unique<PanelPage<panels::TabDecorate>>();
        // Started from the tool bar: the parameter's item opens instead of the sticker.
        if (auto* toolbar = dynamic_cast<IToolbarParameter*>(ParameterFactory::GetInstance().GetCurrentParameter().get()))
            page->GetTab().SetStartItem(toolbar->GetPanelIndex());
        return page;
    }
    default: return nullptr;
    }
}

// The panels' host: the photo-edit window's parts as registered at the moment of the call.
class HubPanelHost : public panels::IPanelHost {
public:
    // UIInterfaceMgr without a prefix is the editor's own class; tools::UIInterfaceMgr is a
    // different one, which reaches the same window through EditWindowParts below.
    IImageEditWindow* GetImageEditWindow() override { return UIInterfaceMgr::GetImageEditWindow(); }
    IImageResize* GetImageResize() override { return UIInterfaceMgr::GetImageResize(); }
    IImageRotate* GetImageRotate() override { return UIInterfaceMgr::GetImageRotate(); }
    IImageHue* GetImageHue() override { return UIInterfaceMgr::GetImageHue(); }
    IImageSharpness* GetImageSharpness() override { return UIInterfaceMgr::GetImageSharpness(); }
    IImageEffectFilter* GetImageEffectFilter() override { return UIInterfaceMgr::GetImageEffectFilter(); }
    IImageFrame* GetImageFrame() override { return UIInterfaceMgr::GetImageFrame(); }
    ISticker* GetSticker() override { return UIInterfaceMgr::GetSticker(); }
    IRemoveRedEye* GetRemoveRedEye() override { return UIInterfaceMgr::GetRemoveRedEye(); }
    ISigning* GetSigning() override { return UIInterfaceMgr::GetSigning(); }
    IFigure* GetFigure() override { return UIInterfaceMgr::GetFigure(); }
    IToolLayerController* GetToolLayerController() override { return UIInterfaceMgr::GetToolLayerController(); }
    ICutUiToWorkspaceInterface* GetCutUiToWorkspace() override { return UIInterfaceMgr::GetCutUiToWorkspace(); }
    IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() override { return UIInterfaceMgr::GetWorkspaceToCutUi(); }
    IEditThumbList* GetEditThumbList() override { return UIInterfaceMgr::GetEditThumbList(); }
};

// The panels' click statistics go to the account part's sender (which sends nothing while
// signed out).
class TallyStatistics : public panels::IClickStatistics {
public:
    void Send(int kind, int index) override { account::CTallyoManager::GetInstance().Send(kind, index); }
};

// The red-eye circle as the photo-edit window knows it.
class RedEyeTool : public tools::COutfocusShapeTool, public IRedEyeTool {
public:
    using COutfocusShapeTool::COutfocusShapeTool;
};

// The collage tool behind the photo-edit window's layout commands.
class LayoutTool : public tools::CLayoutTool, public ILayoutTool {
public:
    using CLayoutTool::CLayoutTool;
    // ILayoutTool's names are translated into CLayoutTool's; the values pass through unchecked, so
    // their ranges are the base class's concern.
    void SetCellLineValue(int value) override { SetCellSpacing(value); }
    void SetCellLineWidth(float width) override { SetBorderWidth(width); }
    // The flag is the line panel's no-border choice.
    void SetCellLineFlag(bool on) override { SetBorderNone(on); }
    void SetCellLineColor(COLORREF colour) override { SetBorderColor(colour); }
    void DrawBackgroundColor(COLORREF colour) override { SetBackgroundColor(colour); }
    void DrawBackgroundSkin(const std::u16string& imageName) override { SetBackgroundSkin(imageName); }
    // The class name in front is needed: a plain ApplyTemplate(templatePath) would find this
    // override and call itself without end. PutPhoto and SelectCellAt below need it for the same
    // reason.
    void ApplyTemplate(const std::u16string& templatePath) override { CLayoutTool::ApplyTemplate(templatePath); }
    void ClearCells() override { RemoveAllPhotos(); }
    void PutPhoto(const std::u16string& path) override { CLayoutTool::PutPhoto(path); }
    void FillCells(const std::vector<std::u16string>& paths) override { FillEmptyCells(paths); }
    void RotateSelectedCell(int direction) override { RotateCurrent(direction); }
    void SetSelectedCellValue(int value) override { SetCurrentZoom(value); }
    void ClearCellAt(POINT clientPoint) override { RemovePhotoAt(clientPoint); }
    void RemovePhoto(const std::u16string& path) override { RemovePhotoByPath(path); }
    bool IsSelectedCellEmpty() const override { return IsCurrentEmpty(); }
    int GetFilledCellCount() const override { return CountFilledCells(); }
    void ExcludeSelectedPhoto() override { ReturnCurrentPhoto(); }
    void Resize(SIZE size) override { ResizeCanvas(size.cx, size.cy); }
    bool SelectCellAt(POINT clientPoint) override
    {
        // The selection is passed on even when the point hits no cell; the return value comes from
        // a separate look-up and tells only whether a cell lies there.
        CLayoutTool::SelectCellAt(clientPoint);
        return CellAtPoint(clientPoint) != nullptr;
    }
};

// The red-eye circle and the collage tool. The signature's tools and actions are not built:
// without them no stamp is placed.
class ToolKit : public IEditorToolKit {
public:
    std::unique_ptr<IRedEyeTool> MakeRedEyeTool(CWorkspace& canvas, int radius) override
    {
        return std::make_unique<RedEyeTool>(&canvas, radius);
    }
    std::unique_ptr<ILayoutTool> MakeLayoutTool(CWorkspace& canvas, const std::vector<std::u16string>& paths,
        const std::u16string& templatePath) override
    {
        // The constructor takes the template before the photos, the reverse of this method's
        // order.
        return std::make_unique<LayoutTool>(&canvas, templatePath, paths);
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningAddAction(int, std::shared_ptr<SignatureData>, ISigningTool**) override
    {
        return nullptr;
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningEditAction(int, int, const std::u16string&,
        std::shared_ptr<SignatureData>) override
    {
        return nullptr;
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningApplyAction(int, int) override { return nullptr; }
};

// The photo-edit window's parts as the tools' interface manager asks for them.
class EditWindowParts : public tools::IEditWindowInterfaces {
public:
    IImageEditWindow* GetImageEditWindow() override { return UIInterfaceMgr::GetImageEditWindow(); }
    HWND GetTopToolbarWindow() override
    {
        // The toolbar is reached through its role as canvas size listener. With no listener, or
        // one that is not a CImageEditTopToolbar, the cast gives null and so does the handle.
        auto* bar = dynamic_cast<CImageEditTopToolbar*>(UIInterfaceMgr::GetCanvasSizeListener());
        return bar ? bar->m_hWnd : nullptr;
    }
    IWorkspaceToolInfo* GetTopToolbar() override { return UIInterfaceMgr::GetCanvasSizeListener(); }
    ILayout* GetLayout() override { return UIInterfaceMgr::GetLayout(); }
    ILayoutReSize* GetLayoutReSize() override { return UIInterfaceMgr::GetLayoutReSize(); }
    IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() override { return UIInterfaceMgr::GetWorkspaceToCutUi(); }
    IRemoveRedEye* GetRemoveRedEye() override { return UIInterfaceMgr::GetRemoveRedEye(); }
    bool HasEditToolWnd() override { return UIInterfaceMgr::GetEditToolWnd() != nullptr; }
    // Despite the name no tool's own id comes back: 1 stands for a tool mode other than kEditMode,
    // 0 for kEditMode and also for a missing tool window.
    int GetCurrentToolId() override
    {
        IEditToolWnd* tools = UIInterfaceMgr::GetEditToolWnd();
        return tools && tools->GetToolMode() != IEditToolWnd::kEditMode ? 1 : 0;
    }
    IToolThumbList* GetLayoutToolList() override
    {
        // EditParts is read anew on each call, and a list that is not there gives null, here and
        // in the next three methods.
        IImageBoxList* list = UIInterfaceMgr::EditParts().layoutList;
        return list ? list->GetToolThumbList() : nullptr;
    }
    IToolThumbList* GetEditToolList() override
    {
        IImageBoxList* list = UIInterfaceMgr::EditParts().editToolList;
        return list ? list->GetToolThumbList() : nullptr;
    }
    IBaseThumbList* GetLayoutBaseList() override
    {
        IImageBoxList* list = UIInterfaceMgr::EditParts().layoutList;
        return list ? list->GetBaseThumbList() : nullptr;
    }
    IBaseThumbList* GetEditToolBaseList() override
    {
        IImageBoxList* list = UIInterfaceMgr::EditParts().editToolList;
        return list ? list->GetBaseThumbList() : nullptr;
    }
    ILayoutThumbList* GetLayoutThumbList() override { return UIInterfaceMgr::GetLayoutThumbList(); }
};

class BasketParts : public tools::IBasketWindowInterfaces {
public:
    // The manager's base list is taken for the basket's only while the basket is the shown area;
    // at other times callers get null and must not count on a list.
    IBaseThumbList* GetPhotoList() override
    {
        return UIInterfaceMgr::GetCurrentAreaId() == UIInterfaceMgr::kBasketWindowId ? UIInterfaceMgr::GetBaseThumbList()
                                                                                     : nullptr;
    }
    IEditThumbList* GetEditThumbList() override { return UIInterfaceMgr::GetEditThumbList(); }
};

class MainAreaWindows : public tools::IMainAreaWindows {
public:
    int GetShownWindowId() override { return UIInterfaceMgr::GetCurrentAreaId(); }
    // The edit window counts as present once its IImageEditWindow is registered. The result points
    // at a member, so callers do not own it and it stays valid as long as this object.
    tools::IEditWindowInterfaces* FindEditWindow() override
    {
        return UIInterfaceMgr::GetImageEditWindow() ? &m_edit : nullptr;
    }
    // Not null even while another area is shown; GetPhotoList then reports the difference by
    // returning null.
    tools::IBasketWindowInterfaces* FindBasketWindow() override { return &m_basket; }

private:
    EditWindowParts m_edit;
    BasketParts m_basket;
};

// The basket screen's side bar: the editing side bar with edit flag 0.
class BasketSideBar final : public IBasketSideBar {
public:
    ~BasketSideBar() override
    {
        if (m_bar.m_hWnd)
            m_bar.DestroyWindow();
    }
    HWND Create(HWND parent, const RECT& rect, DWORD style) override
    {
        RECT place = rect;
        return m_bar.Create(parent, place, nullptr, style);
    }
    HWND GetHwnd() const override { return m_bar.m_hWnd; }
    // Points into this object, so it must not be used after the side bar is gone.
    IEidtThumbListListener* GetSelectionListener() override { return &m_bar; }
    void ShowCurrentPage() override { m_bar.ShowCurrentPage(true); }

private:
    CEditToolWnd m_bar { 0 };
};

struct PlugIns {
    HubPanelHost host;
    TallyStatistics statistics;
    tools::ToolFactory factory;
    ToolKit kit;
    MainAreaWindows windows;
};

// The resize panel's presets for a picture of a given size. A stored resize asks on the effect
// worker, so the answer comes from the picture it is handed, never from the window.
EffectItemFactory::ResizePreset PanelResizePreset(int preset, SIZE image)
{
    // Takes the place of the window's resize part: it knows just a size, and its two resize calls
    // do nothing because a preset is only asked for here, not applied. KeepAspect works from the
    // same size, so the photo shown meanwhile has no influence.
    class Picture : public IImageResize {
    public:
        explicit Picture(SIZE size) : m_size(size) {}
        void ResizeTo(SIZE, uint32_t) override {}
        void ResizeByPercent(int) override {}
        SIZE GetImageSize() override { return m_size; }
        SIZE KeepAspect(int width, int height, bool widthFromHeight) override
        {
            return KeepAspectRatio(m_size, width, height, widthFromHeight);
        }

    private:
        SIZE m_size;
    } picture(image);
    // `picture` lives in this stack frame and is lent for the length of the call; what leaves the
    // function is the label and the size. The screen's long side still counts, since it is passed
    // in beside the picture.
    panels::ContentCompoSize::Preset p
        = panels::ContentCompoSize::GetPresetLabel(preset, &picture, panels::ContentCompoSize::ScreenLongSide());
    return { std::move(p.label), p.size };
}

// Built on the first call and kept until the program ends, so the raw pointers handed out at
// installation do not dangle while the editor runs.
PlugIns& Instance()
{
    static PlugIns plugIns;
    return plugIns;
}

} // namespace

// Should run before the editor's windows are made, as their side-bar pages, popups and tools come
// from what is set here. Addresses are passed without ownership, whereas the two lambdas make a
// new object per request and give it away.
void InstallEditorPlugIns()
{
    PlugIns& p = Instance();
    panels::PanelHub::SetHost(&p.host);
    panels::PanelHub::SetStatistics(&p.statistics);
    panels::PanelHub::SetFontListFactory([] { return std::make_unique<FontListPopup>(); });
    EffectItemFactory::GetInstance().RegisterResizePresets(&PanelResizePreset);
    UIInterfaceMgr::SetSideBarPageFactory(MakePage);
    UIInterfaceMgr::SetSideBarPopupFactory(panels::MakeSideBarPopup);
    UIInterfaceMgr::SetToolFactory(&p.factory);
    UIInterfaceMgr::SetToolKit(&p.kit);
    UIInterfaceMgr::SetBasketSideBarFactory([] { return std::make_unique<BasketSideBar>(); });
    // The tools' manager learns of the windows before the tools themselves are installed, and
    // loses them only after the tools are uninstalled in UninstallEditorPlugIns.
    tools::UIInterfaceMgr::GetInstance().SetMainAreaWindows(&p.windows);
    tools::InstallEditorTools();
}

// Undoes the installation in exact reverse order, so that what was set up last, the tools, goes
// while the rest is still in place. The static objects are not destroyed, and a later install
// registers the same ones again.
void UninstallEditorPlugIns()
{
    tools::UninstallEditorTools();
    tools::UIInterfaceMgr::GetInstance().SetMainAreaWindows(nullptr);
    UIInterfaceMgr::SetBasketSideBarFactory(nullptr);
    UIInterfaceMgr::SetToolKit(nullptr);
    UIInterfaceMgr::SetToolFactory(nullptr);
    UIInterfaceMgr::SetSideBarPopupFactory(nullptr);
    UIInterfaceMgr::SetSideBarPageFactory(nullptr);
    EffectItemFactory::GetInstance().RegisterResizePresets(nullptr);
    panels::PanelHub::SetFontListFactory(nullptr);
    panels::PanelHub::SetStatistics(nullptr);
    panels::PanelHub::SetHost(nullptr);
}

} // namespace editor
