#pragma once

// The page inside the slideshow window. It shows the current photo through the page view's
// layers until the show draws, turns the folder's photos into the show's list once the
// current photo has been loaded, and runs the chosen theme on the render thread, painting the
// frames the thread hands over.

#include "imageview/page/CZPVPageView.h"
#include "slideshow/page/SlideShowRunner.h"

#include <atomic>
#include <vector>

namespace slideshow {

class CSlidePageView : public CZPVPageView {
public:
    // Posted by the render thread when a frame is ready (one at a time).
    static constexpr UINT kFrameReadyMessage = WM_APP + 0x1A1;

    CSlidePageView(IViewerInputHandler* input, ContentManager* contents, CZPCacheManager* loader, CViewerView* view,
        CZPRegData* settings);
    ~CSlidePageView() override;

    // Starts the show with the settings' theme and period from the current photo (a running
    // show is ended first); false when the folder has no photo to show.
    bool StartShow();
    void StopShow();
    void TogglePause();
    bool IsPaused() const { return m_runner.IsPaused(); }
    bool IsShowing() const { return m_runner.IsRunning(); }
    const SlideShowRunner& Runner() const { return m_runner; }
    // The photo paths of the page's folder and the 1-based place of the current photo among
    // them (1 when it is not one of them).
    std::vector<std::u16string> CollectPhotos(int& startIndex);

    BEGIN_MSG_MAP(CSlidePageView)
    MESSAGE_HANDLER(WM_PAINT, OnPaintFrame)
    MESSAGE_HANDLER(kFrameReadyMessage, OnFrameReady)
    CHAIN_MSG_MAP(CZPVPageView)
    END_MSG_MAP()

protected:
    void OnContentLoaded(int index, const BitmapPtr& bitmap) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    LRESULT OnPaintFrame(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnFrameReady(UINT, WPARAM, LPARAM, BOOL&);

    SlideShowRunner m_runner;
    std::atomic<bool> m_framePosted { false };
    std::atomic<HWND> m_target { nullptr };
    std::vector<uint8_t> m_frame;
};

} // namespace slideshow
