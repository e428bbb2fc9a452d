#pragma once

// The page inside the slideshow window. It shows the current photo through the page view's
// layers until the show draws, turns the folder's photos into the show's list once the
// current photo has been loaded, and runs the chosen theme on the render thread, painting the
// frames the thread hands over.

#include "imageview/page/CZPVPageView.h"
#include "slideshow/bar/CSlideShowNotifyWnd.h"
#include "slideshow/bar/CZPBitmapSlideShowBar.h"
#include "slideshow/music/CWaveOutPlayer.h"
#include "slideshow/page/SlideShowRunner.h"

#include <atomic>
#include <memory>
#include <vector>

namespace viewer {

namespace slideshow {

class CSlidePageView : public CZPVPageView {
public:
    // Posted by the render thread when a frame is ready (one at a time).
    static constexpr UINT kFrameReadyMessage = WM_APP + 0x1A1;
    // Sent from outside the slideshow: passed on as CCmdSetSlideShow with 1, unless the play box
    // has paused the show.
    static constexpr UINT kPauseRequestMessage = 1039;
    // The bar's fade and the cursor's idle check; the interval buttons' repeats.
    static constexpr UINT_PTR kBarTimer = 2307;
    static constexpr UINT_PTR kIncreaseTimer = 1000;
    static constexpr UINT_PTR kDecreaseTimer = 1001;
    // The notice's fade, every 100 ms while it shows.
    static constexpr UINT_PTR kNoticeTimer = 2308;
    static constexpr UINT kBarTickMs = 33;
    static constexpr UINT kRepeatMs = 200;
    static constexpr DWORD kCursorHideDelayMs = 2000;
    static constexpr int kFadeStep = 35;

    CSlidePageView(IViewerInputHandler* input, content::ContentManager* contents, suitelists::CZPCacheManager* loader, CViewerView* view,
        common::CZPRegData* settings);
    ~CSlidePageView() override;

    // Starts the show with the settings' theme and period from the current photo (a running
    // show is ended first); false when the folder has no photo to show.
    bool StartShow();
    // The theme id of the bar's choice, or of the settings before the bar has read them.
    int ChosenThemeId();
    void StopShow();
    void TogglePause();
    // The bar's save button: asks for the target and exports the show under the progress
    // dialog. While it runs, nothing restarts the show.
    void SaveSlideShow();
    bool IsSaving() const { return m_saving; }

    // The music of the show: the own file ("SlideshowMusicType" 0) or the built-in music named
    // "MusicNameInternal" (the first of the folder when that one is gone); empty without any.
    std::u16string GetMusicPath() const;
    // The same for a given music folder.
    static std::u16string MusicPathIn(const common::CZPRegData& settings, const std::u16string& folder);
    // The show walks its own photo list: these ask the control (CCmdSlideNext, CCmdSlidePrev)
    // and leave the page's photo where it is.
    void ShowNext(int redraw) override;
    void ShowPrev(int redraw) override;
    // Music on plays (or resumes) the music; off pauses it. Stores "SlideshowMusicOn".
    void SetMusicOn(bool on);
    // The bar's music button: the music dialog, then the chosen music plays.
    void ChooseMusic();
    // The bar's theme button: the show paused while the theme dialog is open; on OK the chosen
    // theme applied and the show running again, on cancel the show left paused.
    void BeginThemeChoice();
    void EndThemeChoice(bool chosen, int index);
    void ChooseTheme();
    // Stores "SlideshowTheme" (through the bar when there is one) and restarts a running show.
    void ApplyTheme(int index);
    int CurrentThemeIndex();
    // Stores the choice (type 1 built-in, 0 own file) and plays it; 0 when the file is missing.
    int SetMusic(int kind, const std::u16string& path, const std::u16string& name);
    const CWaveOutPlayer& Music() const { return m_music; }
    bool IsPaused() const { return m_runner.IsPaused(); }
    bool IsShowing() const { return m_runner.IsRunning(); }
    const SlideShowRunner& Runner() const { return m_runner; }
    // The photo paths of the page's folder and the 1-based place of the current photo among
    // them (1 when it is not one of them).
    std::vector<std::u16string> CollectPhotos(int& startIndex);

    // The control bar over the show (null when its images are missing).
    CZPBitmapSlideShowBarWnd* Bar() const { return m_bar.get(); }
    // The notice over the starting show; null once it has faded out (or without its picture).
    CSlideShowNotifyWnd* Notice() const { return m_notice.get(); }
    // One tick of the notice's fade; the notice is removed once it has faded out.
    void NoticeTick();
    // One tick of the bar timer: the cursor hides after two idle seconds, and an unpinned bar
    // fades in while the cursor shows or rests on it, out otherwise.
    void BarTick();
    // The same at the tick count `now`.
    void BarTick(ULONGLONG now);
    // The running show's frames per photo from the bar's interval.
    void ApplyInterval();
    bool IsCursorShown() const { return m_cursorShown; }
    bool IsPauseRequested() const { return m_pauseRequested; }

    BEGIN_MSG_MAP(CSlidePageView)
    MESSAGE_HANDLER(WM_PAINT, OnPaintFrame)
    MESSAGE_HANDLER(kFrameReadyMessage, OnFrameReady)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMoveTrack)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRightButton)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnRightButton)
    MESSAGE_HANDLER(kNotifyButtonPressed, OnBarPressed)
    MESSAGE_HANDLER(kNotifyButtonClicked, OnBarClicked)
    MESSAGE_HANDLER(kNotifyCheckClicked, OnBarToggled)
    MESSAGE_HANDLER(kPauseRequestMessage, OnPauseRequest)
    CHAIN_MSG_MAP(CZPVPageView)
    END_MSG_MAP()

protected:
    void OnContentLoaded(int index, const content::BitmapPtr& bitmap) override;
    // The page's photo layers are the slideshow's own.
    std::unique_ptr<CVirtualViewLayer> MakeLayer(IVirtualBaseLayer* parent) override;
    LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    void OnTimerId(UINT_PTR id) override;
    void Layout(int x, int y, int width, int height) override;

public:
    // The photo's layers, then the bar above them: the newest layer takes clicks first.
    void CreateLayers() override;

private:
    void MakeBar();
    void MakeNotice();
    void StartMusic();

private:
    LRESULT OnPaintFrame(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnFrameReady(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMoveTrack(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnRightButton(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnBarPressed(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnBarClicked(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnBarToggled(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnPauseRequest(UINT, WPARAM, LPARAM, BOOL&);
    void ShowCursorAgain();

    SlideShowRunner m_runner;
    std::atomic<bool> m_framePosted { false };
    std::atomic<HWND> m_target { nullptr };
    std::vector<uint8_t> m_frame;
    DibSurface m_composed;
    std::unique_ptr<CZPBitmapSlideShowBarWnd> m_bar;
    std::unique_ptr<CSlideShowNotifyWnd> m_notice;
    POINT m_lastCursor {};
    bool m_idle { false };
    ULONGLONG m_idleStart { 0 };
    bool m_cursorShown { true };
    bool m_pauseRequested { false };
    bool m_saving { false };

    // The player's notifications are not needed here.
    struct MusicListener : ISequenceCallBack {
        int OnBlock(const void*, int) override { return 0; }
        int OnState(int, CWaveOutPlayer*, int) override { return 0; }
    } m_musicListener;
    CWaveOutPlayer m_music;
};

} // namespace slideshow

} // namespace viewer
