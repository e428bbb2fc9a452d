#pragma once

// The photo-edit window: a canvas per open photo shown in the canvas area, the top toolbar with
// the photo's name and size, the image box at the left, the side bar's place at the right, the
// bottom strip with the zoom and the edit title toolbar below. The side-bar panels, the
// thumbnail lists, the toolbars' buttons and the canvas tools are other parts of the editor;
// their places stay empty until they are in.

#include "CImageBoxWnd.h"
#include "CanvasWindow.h"
#include "IImageEditWindow.h"
#include "atlwin.h"
#include "workspace/IWorkspaceListener.h"

#include <memory>
#include <vector>

namespace editor {

class IWorkspaceAction;

class CImageEditWnd : public CWindowImpl<CImageEditWnd>,
                      public IImageEditWindow,
                      public IWorkspaceListener,
                      public IWorkspaceServices {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorImageEdit", 0, COLOR_WINDOW)

    static constexpr int kTopToolbarBottom = 34;
    static constexpr int kSideBarWidth = 250;
    static constexpr int kImageBoxWidth = 106;
    static constexpr int kTitleToolbarHeight = 61;
    static constexpr int kBottomStripTop = 95; // above the bottom edge

    BEGIN_MSG_MAP(CImageEditWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    END_MSG_MAP()

    CImageEditWnd();
    ~CImageEditWnd() override;

    bool LoadPhoto(const std::u16string& path) override;
    CWorkspace* GetWorkspace() override;
    CWorkspace* FindWorkspace(const std::u16string& path) override;
    bool IsModified() const override;
    void MarkSaved() override;

    // An edit on the shown canvas, recorded as one undo step.
    bool RunAction(IWorkspaceAction& action);
    bool Undo();
    bool Redo();

    CanvasWindow& Canvas() { return m_canvas; }
    CImageBoxWnd& ImageBox() { return m_imageBox; }

    // The parts' places in client coordinates.
    struct Places {
        RECT topToolbar, imageBox, canvas, bottomStrip, sideBar, titleToolbar;
    };
    Places Layout() const;

    // IWorkspaceListener
    void OnZoomChanged(int zoomPercent, int fitMode) override;
    void OnCanvasChanged() override;
    void OnHistoryChanged(int count, bool canUndo, bool canRedo) override;
    // IWorkspaceServices: local photos only until the cloud drive is in.
    void SetEditState(const std::u16string& path, int state) override;
    bool IsInCacheFolder(const std::u16string&) override { return false; }
    std::u16string ThumbPathToOrgPath(const std::u16string& path) override { return path; }

private:
    struct OpenPhoto {
        std::unique_ptr<CWorkspace> workspace;
        int savedPosition { 0 };
    };

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);

    void MoveChildren();
    void Show(size_t index);
    void RepaintBars();
    OpenPhoto* Current();
    const OpenPhoto* Current() const;

    CanvasWindow m_canvas;
    CImageBoxWnd m_imageBox;
    std::vector<OpenPhoto> m_photos;
    size_t m_current { 0 };
};

} // namespace editor
