#pragma once

// The slideshow window (viewer window type 2): a popup over the whole monitor of the main
// frame, black, hosting the slideshow page. Keys go to the slideshow input handler, shell
// change notices to the file monitor, and file changes of the current folder to the image
// view's file-change receiver.

#include "core/model/IMenuStatus.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/ISlideShowWnd.h"

#include <memory>

namespace viewer {

class CSlideShowInputHandler;
class CZPFileChangeImageEvent;

} // namespace viewer

namespace common { class CZPRegData; }

namespace viewer {

namespace slideshow {

class CSlidePageView;

// The window's receiver of the settings store's changes, made for the page of one opened
// window: subscribed while that window exists. The show reads its settings when it starts,
// so a change needs nothing of it.
class CSlideShowWndEvent {
public:
    CSlideShowWndEvent(CSlidePageView* page, common::CZPRegData* settings);
    ~CSlideShowWndEvent();
    CSlideShowWndEvent(const CSlideShowWndEvent&) = delete;
    CSlideShowWndEvent& operator=(const CSlideShowWndEvent&) = delete;

    void Subscribe();
    void Unsubscribe();
    bool IsSubscribed() const { return m_cookie != 0; }
    CSlidePageView* Page() const { return m_page; }

    void OnRegDataChanged(int code);
    // Changes heard while subscribed.
    int Heard() const { return m_heard; }

private:
    CSlidePageView* m_page;
    common::CZPRegData* m_settings;
    int m_cookie { 0 };
    int m_heard { 0 };
};

class CSlideShowWnd : public CViewerWndBase, public IMenuStatus, public ISlideShowWnd {
public:
    static constexpr UINT kShellNotifyMessage = 0x81F4;
    // The radio-group question of the view-mode items and the slideshow item's command.
    static constexpr int kViewModeQuery = 32890;
    static constexpr int kSlideShowCommand = 32872;
    static constexpr int kMusicRepeatCommand = 32880;
    // The content loader's notification slot of the slideshow page.
    static constexpr int kLoaderSlot = 2;

    explicit CSlideShowWnd(CViewerView* view);
    ~CSlideShowWnd() override;

    int CreateWnd(HWND parent, LPARAM argument) override;
    int QueryState(int, int, int) override { return 0; }
    void OnShowChanged(int* shown, int* created) override;
    int TranslateInput(MSG* message) override;
    IImageViewContent* GetImageViewContent() override;

    // 32890 answers the slideshow item; the music-repeat item is checked while the music repeats.
    UINT GetMenuItemState(int id) override;
    int IsPlaying() const override { return m_playing; }
    void PauseShow(bool pause) override;
    void ApplyInterval() override;

    CSlidePageView* GetPageWindow() const { return m_page.get(); }
    CSlideShowWndEvent* SettingsReceiver() const { return m_settingsEvent.get(); }
    CZPFileChangeImageEvent* FileChangeReceiver() const { return m_fileChanges.get(); }

    BEGIN_MSG_MAP(CSlideShowWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnNothing)
    MESSAGE_HANDLER(WM_TIMER, OnNothing)
    MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
    MESSAGE_HANDLER(kShellNotifyMessage, OnShellNotify)
    CHAIN_MSG_MAP(CViewerWndBase)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNothing(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShellNotify(UINT, WPARAM, LPARAM, BOOL&);
    void SetProgramIcon();

    std::unique_ptr<CSlideShowInputHandler> m_input;
    std::unique_ptr<CSlidePageView> m_page;
    std::unique_ptr<CZPFileChangeImageEvent> m_fileChanges;
    std::unique_ptr<CSlideShowWndEvent> m_settingsEvent;
    int m_playing { 0 };
    bool m_registered { false };
};

} // namespace slideshow

} // namespace viewer
