#pragma once

// The process-wide hub through which panels, tools, lists and menus reach the editor's windows.
// They never hold a window: they ask here each time, and every getter may answer null (the
// window is not there, or not yet). The windows register their parts while they exist; the
// panels, tools and lists register their factories at start-up. UI thread only.

#include "CollageInterfaces.h"
#include "CutPanelInterfaces.h"
#include "EditCommandIds.h"
#include "EditorToolKit.h"
#include "FigureInterfaces.h"
#include "IImageEditWindow.h"
#include "IWorkspaceToolInfo.h"
#include "ImageEditInterfaces.h"
#include "PlugInWindows.h"

#include <functional>

namespace editor {

class UIInterfaceMgr {
public:
    // The photo-edit window's parts, registered while the window exists.
    struct EditWindowParts {
        IImageEditWindow* window { nullptr };
        IImageRotate* rotate { nullptr };
        IImageHue* hue { nullptr };
        IImageSharpness* sharpness { nullptr };
        IImageHistory* history { nullptr };
        IImageEffectFilter* effectFilter { nullptr };
        IImageFrame* frame { nullptr };
        ISticker* sticker { nullptr };
        IImageResize* resize { nullptr };
        IRemoveRedEye* redEye { nullptr };
        IToolLayerController* toolLayer { nullptr };
        IFigure* figure { nullptr };
        ISigning* signing { nullptr };
        ILayout* layout { nullptr };
        IEditToolWnd* editToolWnd { nullptr };
        ILayoutReSize* layoutResize { nullptr };
        ICutUiToWorkspaceInterface* cutUiToWorkspace { nullptr };
        IWorkspaceToCutUiInterface* workspaceToCutUi { nullptr };
        // Null while the top toolbar's window does not exist.
        IWorkspaceToolInfo* toolInfo { nullptr };
        // The image box's lists (null until the photo lists are in).
        IImageBoxList* editToolList { nullptr };
        IImageBoxList* layoutList { nullptr };
    };

    // What the main window's area shows: the photo basket or the photo-edit window.
    static constexpr int kBasketWindowId = 0;
    static constexpr int kEditWindowId = 1;

    static void SetEditWindowParts(const EditWindowParts& parts) { State().edit = parts; }
    static void ClearEditWindowParts() { State().edit = {}; }
    static EditWindowParts& EditParts() { return State().edit; }
    static void SetBasketWindow(IBasketWindow* basket) { State().basket = basket; }
    // The main window's area switcher shows the window of an id; without one only the id is kept.
    using AreaSwitcher = std::function<void(int id)>;
    static void SetMainAreaSwitcher(AreaSwitcher switcher) { State().switcher = std::move(switcher); }
    static void ShowMainArea(int id)
    {
        if (State().switcher)
            State().switcher(id);
        else
            State().areaId = id;
    }
    // A window that put itself in front says so: the switcher brings the area's window forward
    // (and hides the other) when the id changes.
    static void SetCurrentAreaId(int id)
    {
        if (State().switcher && State().areaId != id)
            State().switcher(id);
        else
            State().areaId = id;
    }
    // The switcher's record of what it shows.
    static void NoteCurrentAreaId(int id) { State().areaId = id; }
    static int GetCurrentAreaId() { return State().areaId; }

    static IImageEditWindow* GetImageEditWindow() { return State().edit.window; }
    static IImageRotate* GetImageRotate() { return State().edit.rotate; }
    static IImageHue* GetImageHue() { return State().edit.hue; }
    static IImageSharpness* GetImageSharpness() { return State().edit.sharpness; }
    static IImageHistory* GetImageHistory() { return State().edit.history; }
    static IImageEffectFilter* GetImageEffectFilter() { return State().edit.effectFilter; }
    static IImageFrame* GetImageFrame() { return State().edit.frame; }
    static ISticker* GetSticker() { return State().edit.sticker; }
    static IImageResize* GetImageResize() { return State().edit.resize; }
    static IRemoveRedEye* GetRemoveRedEye() { return State().edit.redEye; }
    static IToolLayerController* GetToolLayerController() { return State().edit.toolLayer; }
    static IFigure* GetFigure() { return State().edit.figure; }
    static ISigning* GetSigning() { return State().edit.signing; }
    static ILayout* GetLayout() { return State().edit.layout; }
    static IEditToolWnd* GetEditToolWnd() { return State().edit.editToolWnd; }
    static ILayoutReSize* GetLayoutReSize() { return State().edit.layoutResize; }
    static ICutUiToWorkspaceInterface* GetCutUiToWorkspace() { return State().edit.cutUiToWorkspace; }
    static IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() { return State().edit.workspaceToCutUi; }
    static IWorkspaceToolInfo* GetCanvasSizeListener() { return State().edit.toolInfo; }

    // The image box's list of the side-bar mode (collage list in collage mode).
    static IImageBoxList* GetCurrentImageBoxList()
    {
        auto& s = State();
        if (!s.edit.editToolWnd)
            return nullptr;
        return s.edit.editToolWnd->GetToolMode() != IEditToolWnd::kEditMode ? s.edit.layoutList : s.edit.editToolList;
    }
    // The current list: the image box's while the photo-edit window is shown, else the basket's.
    static IBaseThumbList* GetBaseThumbList()
    {
        auto& s = State();
        if (s.areaId == kEditWindowId) {
            IImageBoxList* list = GetCurrentImageBoxList();
            return list ? list->GetBaseThumbList() : nullptr;
        }
        return s.basket ? s.basket->GetBaseThumbList() : nullptr;
    }
    static IEditThumbList* GetEditThumbList() { return State().basket ? State().basket->GetEditThumbList() : nullptr; }
    static ILayoutThumbList* GetLayoutThumbList()
    {
        return State().edit.layoutList ? State().edit.layoutList->GetLayoutThumbList() : nullptr;
    }
    static IToolThumbList* GetToolThumbList()
    {
        IImageBoxList* list = GetCurrentImageBoxList();
        return list ? list->GetToolThumbList() : nullptr;
    }

    // The tool layer's kit and the canvas shapes' factory (crop frame, figures, stickers).
    static void SetToolKit(IEditorToolKit* kit) { State().toolKit = kit; }
    static IEditorToolKit* GetToolKit() { return State().toolKit; }
    static void SetToolFactory(IToolFactory* factory) { State().toolFactory = factory; }
    static IToolFactory* GetToolFactory() { return State().toolFactory; }

    // Factories of the windows other parts put into the frame.
    static void SetSideBarPageFactory(SideBarPageFactory f) { State().pages = std::move(f); }
    static const SideBarPageFactory& GetSideBarPageFactory() { return State().pages; }
    static void SetSideBarPopupFactory(SideBarPopupFactory f) { State().popups = std::move(f); }
    static const SideBarPopupFactory& GetSideBarPopupFactory() { return State().popups; }
    static void SetCollageSideBarFactory(CollageSideBarFactory f) { State().collage = std::move(f); }
    static const CollageSideBarFactory& GetCollageSideBarFactory() { return State().collage; }
    static void SetImageBoxListFactory(ImageBoxListFactory f) { State().lists = std::move(f); }
    static const ImageBoxListFactory& GetImageBoxListFactory() { return State().lists; }
    static void SetBasketWindowFactory(BasketWindowFactory f) { State().basketFactory = std::move(f); }
    static const BasketWindowFactory& GetBasketWindowFactory() { return State().basketFactory; }
    static void SetBasketSideBarFactory(BasketSideBarFactory f) { State().basketSideBar = std::move(f); }
    static const BasketSideBarFactory& GetBasketSideBarFactory() { return State().basketSideBar; }


    // Edit commands: the edit control registers its handler; a sender never learns the result.
    using EditCommandHandler = std::function<int(int id, int argument)>;
    static void SetEditCommandHandler(EditCommandHandler handler) { State().commands = std::move(handler); }
    static void SendEditCommand(int id, int argument = 0)
    {
        if (State().commands)
            State().commands(id, argument);
    }
    // The commands on the photo lists' selection (remove, show for editing, copy to a folder or
    // the clipboard, show the list, filter the list) are the photo lists' own: they register
    // their handler here, and the edit control hands those ids to it.
    static void SetListCommandHandler(EditCommandHandler handler) { State().listCommands = std::move(handler); }
    static const EditCommandHandler& GetListCommandHandler() { return State().listCommands; }

private:
    struct Hub {
        EditWindowParts edit;
        IBasketWindow* basket { nullptr };
        int areaId { kEditWindowId };
        AreaSwitcher switcher;
        IEditorToolKit* toolKit { nullptr };
        IToolFactory* toolFactory { nullptr };
        SideBarPageFactory pages;
        SideBarPopupFactory popups;
        CollageSideBarFactory collage;
        ImageBoxListFactory lists;
        BasketWindowFactory basketFactory;
        BasketSideBarFactory basketSideBar;
        EditCommandHandler commands;
        EditCommandHandler listCommands;
    };
    static Hub& State()
    {
        static Hub hub;
        return hub;
    }
};

} // namespace editor
