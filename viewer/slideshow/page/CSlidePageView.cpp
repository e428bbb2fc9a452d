/*
 * Runs the slide show page: it gathers the folder's photos, gives them to a runner that renders
 * frames, and paints those frames with the tool bar and a notice on top. A finished frame posts
 * one message; OnFrameReady invalidates the window and OnPaintFrame copies the newest frame. Bar
 * buttons mostly become commands broadcast to the viewer control, while saving, music and theme
 * dialogs are handled here. m_pauseRequested remembers whether the last request was a pause, and
 * m_saving keeps the show and its settings still during an export. OnDestroy stops the runner and
 * the music before the bar and the notice go.
 */
#include "slideshow/page/CSlidePageView.h"

#include "core/app/UiTextTable.h"
#include "menu/CSkinMenu.h"

#include "slideshow/dialogs/CDlgOwnerDrawProgress.h"
#include "slideshow/dialogs/CDlgSlideShowMusic.h"
#include "slideshow/dialogs/CDlgSlideShowTheme.h"
#include "slideshow/dialogs/CDlgSlideShowSave.h"
#include "slideshow/export/SlideSaveFlow.h"
#include "slideshow/photos/CZPEPhotoResouce.h"
#include "slideshow/photos/SlidePhotoList.h"
#include "slideshow/page/CVirtualSlideShowViewLayer.h"
#include "slideshow/page/SlideClicks.h"

#include "core/app/CViewerApplication.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "common/files/AppFolders.h"
#include "common/settings/CZPRegData.h"
#include "dialogs/pages/CDlgEnvGeneral.h"
#include "core/control/CViewerControl.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "fileapi.h"
#include "libloaderapi.h"
#include "shlwapi.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>
#include <cstring>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace slideshow {
namespace {

constexpr int kPhotoFileKind = 2;
// Room for the longest path Linux gives, not the old 260 characters.
constexpr int32_t kPathCapacity = 4096;

// The result is copied into a string of its own, because the pointer may lead into the local
// buffer. An item without a path gives an empty string.
std::u16string FullPathOf(IZPContentBase& item)
{
    std::u16string buffer(kPathCapacity, u'\0');
    int32_t capacity = kPathCapacity;
    const char16_t* path = item.GetFullPath(buffer.data(), capacity);
    return path ? std::u16string(path) : std::u16string();
}

// Does nothing when there is no viewer control, so callers need not check for one.
template <class... Args> void SendToControl(int command, Args... args)
{
    if (CViewerControl* control = GetAppViewerControl())
        ControlBaseBroadcast(control, command, args...);
}

} // namespace

CSlidePageView::CSlidePageView(IViewerInputHandler* input, ContentManager* contents, CZPCacheManager* loader,
    CViewerView* view, CZPRegData* settings)
    : CZPVPageView(input, contents, loader, view, settings)
    , m_runner([this] {
        // One message in flight: the UI thread takes the newest frame when it gets to it.
        if (HWND target = m_target.load(); target && !m_framePosted.exchange(true))
            PostMessageW(target, kFrameReadyMessage, 0, 0);
    })
{
}

// The runner's callback reads m_target and m_framePosted of this object, so the runner stops
// before any member is destroyed.
CSlidePageView::~CSlidePageView()
{
    m_runner.Stop();
}

// Turns the folder's index into a place in the photo list, counted from 1. If the folder holds a
// photo, some other item and a second photo that is selected at index 2, the list has two entries
// and startIndex is 2. A selected item that is not a slide photo leaves it at 1.
std::vector<std::u16string> CSlidePageView::CollectPhotos(int& startIndex)
{
    std::vector<std::u16string> photos;
    startIndex = 1;
    CZPFolder* folder = GetFolder();
    if (!folder)
        return photos;
    const int current = GetSelectedIndex();
    const int count = folder->GetCount();
    for (int i = 0; i < count; ++i) {
        auto item = folder->GetAt(i);
        if (!item || item->GetKind() != kPhotoFileKind)
            continue;
        const std::u16string path = FullPathOf(*item);
        if (!IsSlidePhotoFile(path))
            continue;
        photos.push_back(path);
        // The size just after the push is the photo's own place counted from 1.
        if (i == current)
            startIndex = static_cast<int>(photos.size());
    }
    return photos;
}

// The bar and the settings hold an index, the runner wants an id. With neither bar nor settings
// index 0 is used.
int CSlidePageView::ChosenThemeId()
{
    // The bar keeps the theme once it has read the settings.
    if (m_bar)
        return SlideShowRunner::ThemeIdForIndex(m_bar->Bar().GetThemeIndex());
    CZPRegData* settings = Settings();
    return SlideShowRunner::ThemeIdForIndex(settings ? settings->GetSlideshowTheme() : 0);
}

// Answers false without a window, during an export, or when the runner refuses to start. It also
// serves as a restart: ApplyTheme and the end of an export call it, and the photo list is gathered
// afresh each time.
bool CSlidePageView::StartShow()
{
    // An export in progress owns the photo list and the position.
    if (!m_hWnd || m_saving)
        return false;
    SlideShowRunner::StartInfo info;
    info.photos = CollectPhotos(info.startIndex);
    CZPRegData* settings = Settings();
    info.themeId = ChosenThemeId();
    // The bar keeps the interval (1..30 s) once it has read the settings.
    if (m_bar) {
        info.framesPerPhoto = SlideShowRunner::FramesPerPhotoFor(m_bar->Bar().GetInterval());
    } else {
        info.framesPerPhoto = SlideShowRunner::FramesPerPhotoFor(settings ? settings->GetSlideshowPeriod() : 3);
    }
    RECT client {};
    GetClientRect(&client);
    info.width = client.right - client.left;
    info.height = client.bottom - client.top;
    // Set before the runner starts, since the callback posts nothing while there is no target and
    // the first frame would go unannounced.
    m_target = m_hWnd;
    if (!m_runner.Start(std::move(info)))
        return false;
    if (settings && settings->GetSlideshowMusicOn())
        StartMusic();
    return true;
}

// A source that is still there is kept, so music that was paused goes on from where it stood. The
// music file is looked up and opened when there is none.
void CSlidePageView::StartMusic()
{
    if (!m_music.HasSource()) {
        const std::u16string path = GetMusicPath();
        if (path.empty() || !m_music.Open(path, 0))
            return;
    }
    CZPRegData* settings = Settings();
    // Resume answers 0 when the player has no audio device, as after a fresh Open; then the music
    // has to be started with Play. Without settings it repeats.
    if (!m_music.Resume())
        m_music.Play(&m_musicListener, settings ? int(settings->GetSlideshowMusicRepeat()) : 1);
}

std::u16string CSlidePageView::GetMusicPath() const
{
    CZPRegData* settings = Settings();
    return settings ? MusicPathIn(*settings, GetBgmFolder()) : std::u16string();
}

// Type 0 gives the user's own file just as it is stored, without a look at the disk. Any other
// type gives a built-in piece: the name "Calm" in the folder "/bgm" becomes "/bgm/Calm.mp3". If
// that file is missing or no name is stored, the first built-in name takes its place, and with no
// built-in music at all the path is empty.
std::u16string CSlidePageView::MusicPathIn(const CZPRegData& settings, const std::u16string& folder)
{
    if (settings.GetSlideshowMusicType() == 0)
        return settings.GetMusicPath();
    std::u16string name = settings.GetMusicNameInternal();
    if (!name.empty() && ::GetFileAttributesW((folder + u"/" + name + u".mp3").c_str()) == INVALID_FILE_ATTRIBUTES)
        name.clear();
    if (name.empty()) {
        const std::vector<std::u16string> names = CDlgEnvGeneral::BuiltInMusicNames(folder);
        if (names.empty())
            return {};
        name = names.front();
    }
    return folder + u"/" + name + u".mp3";
}

// The dialog is filled from the settings and nothing is stored unless it closes with OK. SetMusic
// then does the storing and the playing. The name is passed for built-in music and left empty for
// an own file.
void CSlidePageView::ChooseMusic()
{
    CZPRegData* settings = Settings();
    if (!settings || m_saving)
        return;
    SendSlideClick(kClickMusicDialog);
    CDlgSlideShowMusic dialog;
    dialog.SetDefaultChosen(settings->GetSlideshowMusicType() != 0 ? 1 : 0);
    dialog.SetMusicFolder(GetBgmFolder());
    dialog.SetDefaultName(settings->GetMusicNameInternal());
    dialog.SetOwnFile(settings->GetMusicPath());
    dialog.SetMusicType(int(settings->GetSlideshowMusicType()));
    if (dialog.DoModal(m_hWnd) != IDOK)
        return;
    if (dialog.GetMusicType() != 0)
        SetMusic(1, dialog.GetDefaultMusicPath(), dialog.GetDefaultName());
    else
        SetMusic(0, dialog.GetOwnFile(), {});
}

void CSlidePageView::ChooseTheme()
{
    if (m_saving)
        return;
    BeginThemeChoice();
    // Goes in as the theme in use and comes back as the one chosen; EndThemeChoice ignores it
    // after a cancel.
    int index = CurrentThemeIndex();
    const bool chosen = CDlgSlideShowTheme::Choose(m_hWnd, index);
    EndThemeChoice(chosen, index);
}

void CSlidePageView::BeginThemeChoice()
{
    SendSlideClick(kClickThemeDialog);
    // The show holds while the dialog is open, and the play box says so.
    if (m_bar)
        m_bar->Bar().SetPlayBox(true);
    // A show that is already paused gets no second pause command.
    if (!m_pauseRequested) {
        SendToControl(kSetSlideShow, 0);
        m_pauseRequested = true;
    }
}

// A chosen theme sends the start command even if the show was paused before the dialog opened. The
// flag is cleared first, so the next click on the play button asks for a pause again.
void CSlidePageView::EndThemeChoice(bool chosen, int index)
{
    // Cancelled, the show stays paused.
    if (!chosen)
        return;
    m_pauseRequested = false;
    ApplyTheme(index);
    SendToControl(kStartSlideShowNow, 1);
    if (m_bar)
        m_bar->Bar().SetPlayBox(false);
}

int CSlidePageView::CurrentThemeIndex()
{
    if (m_bar)
        return m_bar->Bar().GetThemeIndex();
    CZPRegData* settings = Settings();
    return settings ? int(settings->GetSlideshowTheme()) : 0;
}

// With a bar the index goes to the bar, which ChosenThemeId asks first; the setting is written
// directly just when there is no bar. The index has to be in place before StartShow reads it back.
void CSlidePageView::ApplyTheme(int index)
{
    if (m_saving)
        return;
    if (m_bar)
        m_bar->Bar().SetThemeIndex(index);
    else if (CZPRegData* settings = Settings())
        settings->SetSlideshowTheme(0, index);
    // A running show starts again with the new theme from the current photo.
    if (m_runner.IsRunning())
        StartShow();
}

// Stores the choice and plays it at once, answering 1 when it plays. The type is stored even if
// the file turns out to be missing. An own file is remembered by its path, built-in music by its
// name, from which MusicPathIn builds the path again.
int CSlidePageView::SetMusic(int kind, const std::u16string& path, const std::u16string& name)
{
    CZPRegData* settings = Settings();
    if (!settings)
        return 0;
    settings->SetSlideshowMusicType(0, kind);
    if (path.empty() || ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return 0;
    if (kind == 0)
        settings->SetMusicPath(0, path.c_str());
    else if (!name.empty())
        settings->SetMusicNameInternal(0, name.c_str());
    // The answer needs no check here: after a failed Open there is no source and Play returns 0.
    m_music.Open(path, 0);
    settings->SetSlideshowMusicOn(0, 1);
    if (m_bar)
        m_bar->Bar().SetMusicBox(true);
    return m_music.Play(&m_musicListener, int(settings->GetSlideshowMusicRepeat()));
}

// Turning the music off pauses it and keeps the file and the device, so turning it on again can go
// on from the same place. It starts at once just when the show is moving. The setting is stored in
// either case.
void CSlidePageView::SetMusicOn(bool on)
{
    if (on) {
        if (m_runner.IsRunning() && !m_runner.IsPaused())
            StartMusic();
    } else {
        m_music.Pause();
    }
    if (CZPRegData* settings = Settings())
        settings->SetSlideshowMusicOn(0, on ? 1 : 0);
}

// With the runner stopped OnPaintFrame declines to paint, so the repaint asked for here brings the
// page's own photo back.
void CSlidePageView::StopShow()
{
    m_runner.Stop();
    m_music.Stop();
    m_frame.clear();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Fills a host with what the export needs and runs the whole flow before it returns. That matters
// for artSource, a local that the host points to. It works just while a show is running, because
// theme and speed are those of the show.
void CSlidePageView::SaveSlideShow()
{
    if (m_saving || !m_runner.IsRunning())
        return;
    m_saving = true;
    CZPRegData* settings = Settings();
    CZPEPhotoResouce artSource;
    SaveFlowHost host;
    // The runner's own theme, so the export matches what is on screen.
    host.themeId = m_runner.RunningThemeId();
    host.framesPerPhoto = SlideShowRunner::FramesPerPhotoFor(
        m_bar ? m_bar->Bar().GetInterval() : (settings ? settings->GetSlideshowPeriod() : 3));
    host.musicOn = settings && settings->GetSlideshowMusicOn();
    host.musicPath = GetMusicPath();
    char16_t module[4096] {};
    ::GetModuleFileNameW(nullptr, module, 4096);
    ::PathRemoveFileSpecW(module);
    host.programFolder = module;
    host.photoSource = &artSource;
    host.askTarget = [this](SlideSaveRequest* request) {
        CDlgSlideShowSave dialog(request);
        return dialog.DoModal(m_hWnd);
    };
    host.showProgress = [this](IZPEProgress* job) {
        CDlgOwnerDrawProgress dialog(job);
        return dialog.DoModal(m_hWnd);
    };
    host.tellFailure = [this](const std::u16string& text) { ::MessageBoxW(m_hWnd, text.c_str(), u"Glimmora", MB_OK); };
    // The music is paused, not stopped, so that restartShow can carry on with the same source
    // through StartMusic.
    host.stopShow = [this] {
        m_runner.Stop();
        m_music.Pause();
    };
    host.restartShow = [this] {
        // Cleared before the call, because StartShow refuses to run while an export is marked.
        m_saving = false;
        StartShow();
    };
    SlideSaveFlow(std::move(host)).Run();
    // Also covers a flow that ended without restarting the show.
    m_saving = false;
}

// The music follows the state the runner has after the change. Resume does nothing when no audio
// device is open.
void CSlidePageView::TogglePause()
{
    if (!m_runner.IsRunning())
        return;
    m_runner.SetPaused(!m_runner.IsPaused());
    if (m_runner.IsPaused())
        m_music.Pause();
    else
        m_music.Resume();
}

void CSlidePageView::ShowNext(int)
{
    // The show walks its own list: the page does not move.
    SendToControl(kSlideNext);
}

void CSlidePageView::ShowPrev(int)
{
    SendToControl(kSlidePrev);
}

// With photo 2 selected and 1 and 3 beside it, the loading of 2 starts the show and the loading of
// 1 or 3 does not.
void CSlidePageView::OnContentLoaded(int index, const BitmapPtr&)
{
    if (!m_hWnd || !IsWindowVisible())
        return;
    // The current photo starts the show; a neighbour loaded ahead does not. In a one-photo
    // folder the photo is its own neighbour on both sides.
    const int current = GetSelectedIndex();
    const int next = NextShowable(current);
    const int previous = PrevShowable(current);
    const bool alone = index == next && index == previous;
    const bool neither = index != next && index != previous;
    if (index == current && (alone || neither))
        StartShow();
}

LRESULT CSlidePageView::OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // Popup menus shown while this window is in front are skinned.
    skin::CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    // The base class creates its part first; the bar and the timer below build on a finished
    // window.
    const LRESULT result = CZPVPageView::OnCreate(message, wParam, lParam, handled);
    m_idle = false;
    m_idleStart = 0;
    m_cursorShown = true;
    m_pauseRequested = false;
    MakeBar();
    // The resting place is recorded before the timer starts, so the first tick has a position to
    // compare with.
    GetCursorPos(&m_lastCursor);
    SetTimer(kBarTimer, kBarTickMs);
    return result;
}

// Drops the old bar and builds a new one from the settings. m_bar is set after Create has
// succeeded, so everywhere else a non-null m_bar means a bar that can be used, and a null one has
// to be expected.
void CSlidePageView::MakeBar()
{
    m_bar.reset();
    auto bar = std::make_unique<CZPBitmapSlideShowBarWnd>(Settings());
    if (!bar->Create(this))
        return;
    bar->Bar().SetVisible(0);
    bar->Refresh();
    m_bar = std::move(bar);
    if (m_hWnd) {
        RECT client {};
        GetClientRect(&client);
        m_bar->Place(client.right, client.bottom);
    }
}

std::unique_ptr<CVirtualViewLayer> CSlidePageView::MakeLayer(IVirtualBaseLayer* parent)
{
    return std::make_unique<CVirtualSlideShowViewLayer>(parent);
}

void CSlidePageView::CreateLayers()
{
    CZPVPageView::CreateLayers();
    MakeBar();
    MakeNotice();
}

LRESULT CSlidePageView::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    skin::CSkinMenu_DetachWindow(m_hWnd);
    // The target goes first, so a frame finished from here on posts nothing to a window that is
    // closing. The runner is stopped before its warm context, the one Layout had prepared, is
    // dropped.
    m_target = nullptr;
    m_runner.Stop();
    m_runner.DropWarmContext();
    m_music.Stop();
    KillTimer(kBarTimer);
    KillTimer(kIncreaseTimer);
    KillTimer(kDecreaseTimer);
    KillTimer(kNoticeTimer);
    // Hiding the cursor lasts beyond this window unless it is undone, so the page may not close
    // with it hidden.
    ShowCursorAgain();
    m_notice.reset();
    m_bar.reset();
    return CZPVPageView::OnDestroy(message, wParam, lParam, handled);
}

void CSlidePageView::Layout(int x, int y, int width, int height)
{
    CZPVPageView::Layout(x, y, width, height);
    if (m_bar)
        m_bar->Place(width, height);
    if (m_notice)
        m_notice->Place(width, height);
    // The page has its size before the current photo has loaded: an OpenGL theme's context is
    // made and warmed meanwhile, so the show's first frame does not wait for it.
    if (m_hWnd && !m_saving) {
        RECT client {};
        GetClientRect(&client);
        m_runner.Prepare(ChosenThemeId(), client.right - client.left, client.bottom - client.top);
    }
}

// Windows counts the calls to ShowCursor, so each hide needs exactly one show. m_cursorShown keeps
// the two in balance, however often this is called.
void CSlidePageView::ShowCursorAgain()
{
    if (m_cursorShown)
        return;
    ShowCursor(TRUE);
    m_cursorShown = true;
}

void CSlidePageView::OnTimerId(UINT_PTR id)
{
    switch (id) {
    case kBarTimer:
        BarTick();
        return;
    // The two repeat timers run while a bar button is held: OnBarPressed starts them and
    // OnBarClicked ends them.
    case kIncreaseTimer:
        if (m_bar)
            m_bar->IncreaseInterval();
        Invalidate(FALSE);
        return;
    case kDecreaseTimer:
        if (m_bar)
            m_bar->DecreaseInterval();
        Invalidate(FALSE);
        return;
    case kNoticeTimer:
        NoticeTick();
        return;
    default:
        CZPVPageView::OnTimerId(id);
    }
}

// Stops the old notice's timer before replacing the notice, so no tick meets a half-made one. The
// new one is shown and timed just when there is a window.
void CSlidePageView::MakeNotice()
{
    KillTimer(kNoticeTimer);
    m_notice.reset();
    auto notice = std::make_unique<CSlideShowNotifyWnd>();
    if (!notice->Create(this))
        return;
    if (const UiTextTable* texts = UiTextTable::GetInstance())
        notice->SetText(texts->GetText(CSlideShowNotifyWnd::kTextKey));
    m_notice = std::move(notice);
    if (m_hWnd) {
        RECT client {};
        GetClientRect(&client);
        m_notice->Place(client.right, client.bottom);
        m_notice->Show(CSlideShowNotifyWnd::kShowTime);
        SetTimer(kNoticeTimer, CSlideShowNotifyWnd::kTickMs);
    }
}

void CSlidePageView::NoticeTick()
{
    // Tick answers true as long as there is something left to show.
    if (m_notice && m_notice->Tick())
        return;
    // Faded out: the notice is gone for the rest of the show.
    KillTimer(kNoticeTimer);
    m_notice.reset();
    Invalidate(FALSE);
}

// Uses the same conversion to frames as StartShow and passes it to the runner directly, so the
// show need not start again.
void CSlidePageView::ApplyInterval()
{
    if (m_bar)
        m_runner.SetFramesPerPhoto(SlideShowRunner::FramesPerPhotoFor(m_bar->Bar().GetInterval()));
}

void CSlidePageView::BarTick()
{
    BarTick(GetTickCount());
}

// Does two jobs while the mouse rests: it hides the cursor after a delay, and it fades the bar one
// step per tick. The time is a parameter, so the delay depends on the value passed in.
void CSlidePageView::BarTick(ULONGLONG now)
{
    POINT cursor {};
    GetCursorPos(&cursor);
    // A pressed button or a cursor away from the last recorded place means no rest. The place is
    // updated by OnMouseMoveTrack, which also starts the rest again.
    if (GetKeyState(VK_LBUTTON) < 0 || cursor.x != m_lastCursor.x || cursor.y != m_lastCursor.y)
        return;
    // The first quiet tick just notes the time; the delay is measured from there by later ticks.
    if (!m_idle) {
        m_idle = true;
        m_idleStart = now;
    } else if (now - m_idleStart >= kCursorHideDelayMs && m_cursorShown) {
        ShowCursor(FALSE);
        m_cursorShown = false;
    }
    CZPRegData* settings = Settings();
    // With the tool bar pinned by its setting there is no fading.
    if (!m_bar || (settings && settings->GetShowSlideToolBar()))
        return;
    // Both sides in the page's client coordinates.
    POINT client = cursor;
    ScreenToClient(&client);
    const RECT barRect = m_bar->GetWindowRect();
    const bool over = PtInRect(&barRect, client) != 0;
    const int alpha = m_bar->GetWindowAlpha();
    int next = alpha;
    // The bar comes up while the cursor shows, and stays up under a resting pointer even after the
    // cursor is hidden. Otherwise it sinks to 0. The min and max make the last step end exactly on
    // the limit.
    if (m_cursorShown || over) {
        if (alpha <= CZPBitmapSlideShowBar::kBarAlpha - 1)
            next = std::min(alpha + kFadeStep, CZPBitmapSlideShowBar::kBarAlpha);
    } else if (alpha > 0) {
        next = std::max(alpha - kFadeStep, 0);
    }
    if (next != alpha)
        m_bar->SetWindowAlpha(next, true);
}

LRESULT CSlidePageView::OnMouseMoveTrack(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    POINT cursor {};
    GetCursorPos(&cursor);
    // Windows also sends mouse moves when the pointer has not moved, for example when something
    // changes beneath it. Such a message is swallowed while the cursor is hidden, or the cursor
    // would come back by itself.
    if (!m_cursorShown && cursor.x == m_lastCursor.x && cursor.y == m_lastCursor.y) {
        handled = TRUE;
        return 0;
    }
    // Any move starts the rest again, also while the cursor shows: a rest that began before
    // the move would hide the cursor as soon as the move ends.
    m_idle = false;
    m_idleStart = 0;
    ShowCursorAgain();
    m_lastCursor = cursor;
    return 0;
}

// Leaves the message unhandled, so the button's usual processing still follows, now with a visible
// cursor.
LRESULT CSlidePageView::OnRightButton(UINT, WPARAM, LPARAM, BOOL& handled)
{
    ShowCursorAgain();
    handled = FALSE;
    return 0;
}

// The press itself makes one step and the timer adds one per tick until the click arrives: a
// button held for three ticks asks for four steps.
LRESULT CSlidePageView::OnBarPressed(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (!m_bar) {
        handled = FALSE;
        return 0;
    }
    switch (int(wParam)) {
    case CZPBitmapSlideShowBar::kDecreaseId:
        m_bar->DecreaseInterval();
        SetTimer(kDecreaseTimer, kRepeatMs);
        break;
    case CZPBitmapSlideShowBar::kIncreaseId:
        m_bar->IncreaseInterval();
        SetTimer(kIncreaseTimer, kRepeatMs);
        break;
    default:
        handled = FALSE;
        return 0;
    }
    Invalidate(FALSE);
    return 0;
}

// For the two interval buttons the steps were already made by OnBarPressed and the timer. The
// click ends the repeating and sends the change command once, however many steps there were.
LRESULT CSlidePageView::OnBarClicked(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (!m_bar) {
        handled = FALSE;
        return 0;
    }
    switch (int(wParam)) {
    case CZPBitmapSlideShowBar::kDecreaseId:
        KillTimer(kDecreaseTimer);
        SendToControl(kSlideChangeInterval);
        break;
    case CZPBitmapSlideShowBar::kIncreaseId:
        KillTimer(kIncreaseTimer);
        SendToControl(kSlideChangeInterval);
        break;
    case CZPBitmapSlideShowBar::kCloseId:
        SendToControl(kSlideClose);
        break;
    case CZPBitmapSlideShowBar::kSaveId:
        SaveSlideShow();
        break;
    case CZPBitmapSlideShowBar::kMusicId:
        ChooseMusic();
        break;
    case CZPBitmapSlideShowBar::kThemeId:
        ChooseTheme();
        break;
    default:
        handled = FALSE;
        break;
    }
    return 0;
}

// Sends the play value, 1, just when no pause stands, so a show the user has paused is not set
// going by this message.
LRESULT CSlidePageView::OnPauseRequest(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!m_pauseRequested)
        SendToControl(kSetSlideShow, 1);
    return 0;
}

LRESULT CSlidePageView::OnBarToggled(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (!m_bar) {
        handled = FALSE;
        return 0;
    }
    // Each toggle has two ids, one for either state of its box, and both lead to the same action.
    switch (int(wParam)) {
    case CZPBitmapSlideShowBar::kPlayId:
    case CZPBitmapSlideShowBar::kPlayCheckedId:
        // The flag says whether the last toggle paused: this one does the opposite.
        SendSlideClick(kClickPlayPause);
        // Here 0 asks for a pause and 1 for play. From a running show the flag is false, so 0 is
        // sent and the flag becomes true; the next toggle sends 1.
        SendToControl(kSetSlideShow, m_pauseRequested ? 1 : 0);
        m_pauseRequested = !m_pauseRequested;
        break;
    case CZPBitmapSlideShowBar::kTitleId:
    case CZPBitmapSlideShowBar::kTitleCheckedId:
        if (CZPRegData* settings = Settings())
            SendToControl(kSlideTitle, settings->GetSlideshowFilenameShow());
        break;
    // The bar has stored the pin setting itself.
    case CZPBitmapSlideShowBar::kPinId:
    case CZPBitmapSlideShowBar::kPinCheckedId:
        break;
    // The bar has already turned "SlideshowMusicOn" over.
    case CZPBitmapSlideShowBar::kMusicOnId:
    case CZPBitmapSlideShowBar::kMusicOnCheckedId:
        SendSlideClick(kClickMusicOnOff);
        // The setting is read after the bar has changed it, so it is already the new state and
        // must not be turned over again.
        if (CZPRegData* settings = Settings())
            SetMusicOn(settings->GetSlideshowMusicOn() != 0);
        break;
    default:
        handled = FALSE;
        break;
    }
    return 0;
}

LRESULT CSlidePageView::OnFrameReady(UINT, WPARAM, LPARAM, BOOL&)
{
    // Cleared before the repaint is asked for, so a frame finished from now on posts its own
    // message. Left set, it would stop all later announcements.
    m_framePosted = false;
    Invalidate(FALSE);
    return 0;
}

// Paints the newest frame, or leaves the message to the page when there is none. That choice comes
// before BeginPaint, which would mark the window as painted and leave the page nothing to draw.
LRESULT CSlidePageView::OnPaintFrame(UINT, WPARAM, LPARAM, BOOL& handled)
{
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!m_runner.IsRunning() || !m_runner.CopyFrame(pixels, w, h)) {
        handled = FALSE; // the page's layers show the photo
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(&ps);
    // The frame, then the bar over it, reach the window in one copy.
    const bool overlays = m_bar || m_notice;
    // The bitmap is kept between paints and made anew when the frame size changes.
    if (overlays && (m_composed.Width() != w || m_composed.Height() != h))
        m_composed.Create(dc, w, h);
    if (overlays && m_composed.IsValid()) {
        auto* out = static_cast<uint8_t*>(m_composed.Bits());
        const size_t row = size_t(w) * 4;
        // The frame's rows run from the bottom up and the bitmap's from the top down: at a height
        // of 1080, row 0 is copied from row 1079. The target steps by RowBytes, which need not
        // equal the width times 4.
        for (int y = 0; y < h; ++y)
            std::memcpy(out + size_t(y) * size_t(m_composed.RowBytes()), pixels.data() + size_t(h - 1 - y) * row, row);
        if (m_bar)
            m_bar->PaintOver(m_composed.GetDC());
        if (m_notice)
            m_notice->Paint(m_composed.GetDC());
        m_composed.BlitTo(dc, 0, 0, w, h);
        EndPaint(&ps);
        return 0;
    }
    // Reached without overlays, or when the bitmap could not be made; then the frame is drawn
    // without bar and notice.
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A positive height tells Windows the rows run from the bottom up, as the frame's do, so
    // nothing is flipped here.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
        pixels.data(), &info, DIB_RGB_COLORS);
    EndPaint(&ps);
    return 0;
}

} // namespace slideshow

} // namespace viewer
