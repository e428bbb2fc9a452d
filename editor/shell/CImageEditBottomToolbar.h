#pragma once

// The bar below the canvas while single photos are edited: add photos, actual size and fit,
// zoom out, the zoom slider, zoom in, and the batch change at the right. Its buttons act on the
// photo-edit window through UIInterfaceMgr; the window tells it the zoom.

#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "popup/CBalloonCtrl.h"
#include "slider/CSkinSlider.h"

#include <functional>
#include <string>
#include <vector>

namespace editor {

// What the photo-edit window asks of the bar below its canvas (editing or collage).
class IImageEditBottomToolbar {
public:
    virtual ~IImageEditBottomToolbar() = default;
    virtual void FitToWindow() = 0;
    virtual void ShowActualSize() = 0;
};

class CImageEditBottomToolbar : public CWindowImpl<CImageEditBottomToolbar>, public IImageEditBottomToolbar {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorBottomBar", 0, COLOR_WINDOW)

    static constexpr int kAddPhotos = 356;
    static constexpr int kBatch = 358;
    static constexpr int kActualSize = 359;
    static constexpr int kFit = 360;
    static constexpr int kZoomOut = 342;
    static constexpr int kZoomIn = 343;
    static constexpr int kSlider = 1;

    BEGIN_MSG_MAP(CImageEditBottomToolbar)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    // The slider's messages go to this window.
    void SetNotifyWnd(HWND window);
    void SetZoom(int percent);
    int GetZoom() const { return m_zoom; }
    // 1 presses actual size, 2 fit, anything else neither.
    void SetZoomButtons(int state);
    void EnableZoomControls(bool enable);
    // A photo of the cloud drive's cache folder cannot be batch-changed.
    void OnFileShown(bool inCloudCache);
    void FitToWindow() override;
    void ShowActualSize() override;
    // How the add button asks for photos (the centred open dialog by default) and where the
    // ones that can be edited go (the edit set's synchroniser by default).
    void SetPhotoChooser(std::function<std::vector<std::u16string>(HWND owner)> choose) { m_choose = std::move(choose); }
    void SetPhotoAdder(std::function<void(const std::vector<std::u16string>&)> add) { m_add = std::move(add); }
    void SetClickSender(std::function<void(int kind, int index)> send) { m_sendClick = std::move(send); }
    // How the bar tells the user (MessageBoxW's contract); a message box when empty.
    using AskUser = std::function<int(HWND owner, const std::u16string& text, const std::u16string& caption, UINT style)>;
    void SetAsk(AskUser ask) { m_ask = std::move(ask); }
    // Runs the batch dialog on the selected photos (the editor's batch dialog when empty).
    void SetBatchRunner(std::function<void(const std::vector<std::u16string>&)> run) { m_runBatch = std::move(run); }
    skin::CImageButton& Button(int id);
    skin::CSkinSliderEx& Slider() { return m_slider; }
    skin::CTextBalloonCtrl& Balloon() { return m_balloon; }
    RECT SliderFrame() const { return m_sliderFrame; }
    // The add dialog's filter: every readable type but PSD and TIFF, then BMP, JPEG and PNG.
    static std::u16string OpenFilter();
    // The centred open dialog with that filter; the chosen paths (none when cancelled).
    static std::vector<std::u16string> ChoosePhotos(HWND owner);

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    void SendClick(int kind, int index);
    void AddPhotos();
    void RunBatch();

    skin::CImageButton m_addPhotos, m_batch, m_actual, m_fit, m_zoomOut, m_zoomIn;
    skin::CSkinSliderEx m_slider;
    skin::CTextBalloonCtrl m_balloon;
    RECT m_sliderFrame {};
    int m_zoom { 0 };
    std::function<std::vector<std::u16string>(HWND)> m_choose;
    std::function<void(const std::vector<std::u16string>&)> m_add;
    std::function<void(int, int)> m_sendClick;
    AskUser m_ask;
    std::function<void(const std::vector<std::u16string>&)> m_runBatch;
};

} // namespace editor
