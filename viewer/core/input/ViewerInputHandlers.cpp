/*
 * Turns key, wheel and middle-button messages into commands broadcast through the view's control.
 * HandleMessage unpacks a message and calls the matching handler; the photo and slide show
 * handlers then look the key up in their table with the modifiers held, and the row found decides
 * what is sent. One photo handler serves both the image view and full screen, told apart by its
 * window type. Answering 0 leaves the message unconsumed. Click codes from here and from the
 * thumbnail lists leave through one shared sender.
 */
#include "core/input/ViewerInputHandlers.h"

#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "common/controls/CommandArgs.h"
#include "core/view/IBrowsePanes.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"
#include "suitelists/CShellFileOp.h"
#include "suitelists/ThumbCellServices.h"

namespace viewer {

using namespace common;

using namespace suitelists;

namespace {

constexpr int kClickKindImageKeys = 11;
constexpr int kArrowStep = 40;

// Built at the first call, so it exists however early a caller comes. The reference lets
// SetClickCodeSender replace the sender in place.
ClickCodeSender& Sender()
{
    static ClickCodeSender sender;
    return sender;
}

// Table rows carry -1 for keys that are not counted, and the test drops those: Escape in the image
// view sends kind 11, entry 15, while Delete sends nothing.
void SendClick(int entry)
{
    if (entry >= 0 && Sender())
        Sender()(kClickKindImageKeys, entry);
}

// As the key was when the message being handled was taken from the queue, not as it is by now:
// on a real display Ctrl+C may be typed and let go before the program reads the C.
bool Down(int key)
{
    // The high bit of the SHORT marks a key held down, which makes the value negative; the low bit
    // is only the toggle state.
    return GetKeyState(key) < 0;
}

// Ctrl, or Shift on the numeric pad, asks for the fine zoom step. On the main row "+" is
// typed with Shift, so there Shift alone keeps the whole step.
bool FineZoomStep(int key)
{
    constexpr int kMainRowPlus = 0xBB;
    constexpr int kMainRowMinus = 0xBD;
    if (Down(VK_CONTROL))
        return true;
    // Shift with the pad's plus (0x6B) is fine, Shift with the main row's plus (0xBB) is a whole
    // step, and Ctrl with either has already answered fine above.
    return Down(VK_SHIFT) && key != kMainRowPlus && key != kMainRowMinus;
}

CommandArgs ArgsOf(const KeyRow& row)
{
    // Only counts of 0, 1 and 3 are understood. A row with any other count would send its command
    // without arguments, so a new count needs its own case here.
    switch (row.argCount) {
    case 1: return CommandArgs::Of(row.args[0]);
    case 3: return CommandArgs::Of(row.args[0], row.args[1], row.args[2]);
    default: return {};
    }
}

CZPRegData* SettingsOf(CViewerView* view)
{
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    return model ? &model->GetSettings() : nullptr;
}

// After a dialog the keys go to the photo window's page again (the window itself without one).
void FocusBack(CViewerWndBase* window)
{
    if (!window || !window->m_hWnd)
        return;
    const HWND page = window->DefaultFocus();
    ::SetFocus(page ? page : window->m_hWnd);
}

} // namespace

void SetClickCodeSender(ClickCodeSender sender)
{
    // Stored first, since the test below reads the stored sender: passing an empty one also takes
    // the thumbnail sink away.
    Sender() = std::move(sender);
    // The thumbnail lists and cells count theirs through the same sender.
    if (Sender())
        SetThumbClickStatisticSink([](int kind, int entry) { SendClickCode(kind, entry); });
    else
        SetThumbClickStatisticSink(nullptr);
}

void SendClickCode(int kind, int entry)
{
    if (entry >= 0 && Sender())
        Sender()(kind, entry);
}

int IViewerInputHandler::HandleMessage(const MSG& message)
{
    // Keys pressed with Alt held, and F10, arrive as the WM_SYS messages; without those cases the
    // Alt rows and Shift+F10 of the tables would not be reached.
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return OnKeyDown(static_cast<int>(message.wParam));
    case WM_KEYUP:
    case WM_SYSKEYUP: return OnKeyUp(static_cast<int>(message.wParam));
    case WM_MOUSEWHEEL:
        // The delta and the coordinates are signed 16-bit halves. A backward notch of -120 travels
        // as 0xFF88 and would read as 65416, a forward turn, without the cast to short;
        // coordinates can be negative on a second monitor.
        return OnMouseWheel(LOWORD(message.wParam), static_cast<short>(HIWORD(message.wParam)),
            static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam)));
    case WM_MBUTTONDOWN: return OnMiddleButton();
    default: return 0;
    }
}

CPhotoInputHandler::CPhotoInputHandler(CViewerView* view, int windowType)
    : m_view(view)
    , m_type(windowType)
{
}

// Asked of the view for each event instead of being kept. Null when the view, the window or its
// content is missing, so callers test the result.
IImageViewContent* CPhotoInputHandler::Content() const
{
    CViewerWndBase* window = m_view ? m_view->GetViewerWnd(m_type, 1) : nullptr;
    return window ? window->GetImageViewContent() : nullptr;
}

int CPhotoInputHandler::OnKeyDown(int key)
{
    if (!m_view || !m_view->GetViewerControl())
        return 0;
    const KeyRow* row = FindKeyRow(
        m_type == 3 ? FullScreenKeys() : ImageViewKeys(), key, Down(VK_CONTROL), Down(VK_MENU), Down(VK_SHIFT));
    return row ? RunRow(*row) : 0;
}

// Carries out one table row. A case either finishes the key itself and returns, or breaks to the
// common tail, which counts the click and sends the first and then the second command. It relies
// on OnKeyDown having checked m_view and its control, but content may be null in each case.
int CPhotoInputHandler::RunRow(const KeyRow& row)
{
    CViewerControl* control = m_view->GetViewerControl();
    IImageViewContent* content = Content();
    auto send = [&](int id, const CommandArgs& args) { ControlBaseBroadcast(control, id, args); };
    switch (row.special) {
    case KeySpecial::Swallow: return 1;
    case KeySpecial::SelectTool: {
        // Only over a layer with tools, and only when the select tool is not current already.
        const int tool = content ? content->GetCurrentToolKind() : 0;
        // The row itself sends tool 2, so a layer already on 2, as when a held key repeats, gets
        // no second command.
        if (tool == 0 || tool == 2)
            return 0;
        send(row.command, ArgsOf(row));
        return 1;
    }
    case KeySpecial::EscapeImageView:
        // Counted before the close, because SendMessageW returns only after the frame has handled
        // WM_CLOSE; no member is touched after that.
        SendClick(row.clickCode);
        if (m_view->PeekBackType() == kWndNone)
            SendMessageW(m_view->GetMainFrameHwnd(), WM_CLOSE, 0, 0);
        else
            send(row.command, {});
        return 1;
    case KeySpecial::ToggleDetailedInfo:
        if (CZPRegData* settings = SettingsOf(m_view))
            settings->SetShowPhotoDetailedInfo(1, settings->GetShowPhotoDetailedInfo() ? 0 : 1);
        return 1;
    case KeySpecial::ArrowLeft:
    case KeySpecial::ArrowRight:
    case KeySpecial::ArrowUp:
    case KeySpecial::ArrowDown: {
        CZPRegData* settings = SettingsOf(m_view);
        if (!settings)
            return 0;
        // Content is tested before it is asked for its size, so pans also guards the ScrollBy call
        // below.
        const bool pans = settings->GetUseMinimapCursor() && content && content->IsLargerThanView();
        const int dx = row.special == KeySpecial::ArrowLeft ? -kArrowStep
            : row.special == KeySpecial::ArrowRight         ? kArrowStep
                                                            : 0;
        const int dy = row.special == KeySpecial::ArrowUp ? -kArrowStep
            : row.special == KeySpecial::ArrowDown        ? kArrowStep
                                                          : 0;
        if (pans)
            content->ScrollBy(dx, dy);
        // Left and right on a panning photo end here, scrolled and uncounted. Up and down go on:
        // Up scrolls by (0, -40) and still sends its row's command.
        if (dx != 0 && pans)
            return 1;
        if (dx != 0)
            SendClick(row.clickCode);
        send(row.command, {});
        // Up or Down on a photo that does not pan answers 0 in the image view although the command
        // was sent, so the key stays open to others; full screen consumes it.
        return dx != 0 || pans || m_type == 3 ? 1 : 0;
    }
    case KeySpecial::EnterFullScreen: {
        const std::u16string path = content ? content->GetCurrentFilePath() : std::u16string();
        if (!content || !content->GetSelectedLayer())
            return 0;
        SendClick(row.clickCode);
        send(row.command, CommandArgs::Of(path));
        return 1;
    }
    case KeySpecial::ZoomIn:
    case KeySpecial::ZoomOut:
        if (!content)
            return 0;
        content->ZoomStep(row.special == KeySpecial::ZoomIn ? 1 : -1, FineZoomStep(row.key) ? 1 : 0);
        return 1;
    case KeySpecial::SlideShowFromPhoto: {
        SendClick(row.clickCode);
        const bool layer = content && content->GetSelectedLayer();
        const std::u16string path = layer ? content->GetCurrentFilePath() : std::u16string();
        // The cloud drive's mirror holds thumbnails of the photos only: no show of those.
        const IBrowsePanes* panes = GetBrowsePanes();
        const bool showable = layer && !(panes && panes->IsCloudDrivePath(path));
        // The full-screen row closes full screen first and has kSlideShow second, so the close
        // happens even with nothing to show; the path was copied before it. The image view's row
        // has kSlideShow as its only command, and there the key is consumed whenever a layer is
        // selected, even if its file starts no show.
        if (row.secondCommand) {
            send(row.command, {});
            if (showable)
                send(row.secondCommand, CommandArgs::Of(path));
            return 1;
        }
        if (showable)
            send(row.command, CommandArgs::Of(path));
        return layer ? 1 : 0;
    }
    case KeySpecial::ToggleInfoPane: {
        // The photo windows toggle their pane on this message, as from its button.
        constexpr UINT kToggleInfoMessage = 7819;
        CViewerWndBase* window = m_view->GetViewerWnd(m_type, 0);
        if (!window || !window->m_hWnd)
            return 0;
        ::SendMessageW(window->m_hWnd, kToggleInfoMessage, 0, 0);
        return 1;
    }
    case KeySpecial::ContextMenu: {
        CViewerWndBase* window = m_view->GetViewerWnd(m_type, 0);
        return window && window->PopupContextMenu() ? 1 : 0;
    }
    case KeySpecial::NotBusy:
        // A file operation in progress (an import copying, a delete) may be working on the
        // photo shown: the key is swallowed until it ends.
        if (CShellFileOp::IsAnyRunning())
            return 1;
        break;
    case KeySpecial::FocusBackAfter:
    case KeySpecial::SlidePath:
    case KeySpecial::Plain: break;
    }
    SendClick(row.clickCode);
    if (row.command)
        send(row.command, ArgsOf(row));
    if (row.secondCommand) {
        const std::u16string path
            = content && content->GetSelectedLayer() ? content->GetCurrentFilePath() : std::u16string();
        // Only kImageView takes the file along: Ctrl+3 in full screen closes it and opens the
        // image view on the current layer's path, empty without a selected layer, while Ctrl+2
        // sends kListView bare.
        send(row.secondCommand, row.secondCommand == kImageView ? CommandArgs::Of(path) : CommandArgs {});
    }
    if (row.special == KeySpecial::FocusBackAfter)
        FocusBack(m_view->GetViewerWnd(m_type, 0));
    return 1;
}

// Counterpart of the SelectTool rows: letting go of Shift or Ctrl sets tool 3 in place of 2, but
// only over a selected layer that has a tool and is larger than the view. Otherwise the release is
// left unconsumed.
int CPhotoInputHandler::OnKeyUp(int key)
{
    if (key != VK_SHIFT && key != VK_CONTROL)
        return 0;
    CViewerControl* control = m_view ? m_view->GetViewerControl() : nullptr;
    IImageViewContent* content = Content();
    if (!control || !content || !content->GetSelectedLayer() || content->GetCurrentToolKind() == 0
        || !content->IsLargerThanView())
        return 0;
    ControlBaseBroadcast(control, kSetCurrentTool, 3);
    return 1;
}

// A plain turn changes the picture, backward to the next and forward to the previous; with Ctrl or
// the middle button held it zooms by a whole step. Only the sign of delta counts, so 240 moves as
// far as 120.
int CPhotoInputHandler::OnMouseWheel(int keyFlags, int delta, int, int)
{
    CViewerControl* control = m_view ? m_view->GetViewerControl() : nullptr;
    IImageViewContent* content = Content();
    if (!control || !content)
        return 0;
    if (!(keyFlags & MK_MBUTTON) && !Down(VK_CONTROL)) {
        ControlBaseBroadcast(control, delta < 0 ? kNextImage : kPrevImage);
        return 1;
    }
    content->ZoomStep(delta < 0 ? -1 : 1, 0);
    return 1;
}

int CPhotoInputHandler::OnMiddleButton()
{
    CViewerControl* control = m_view ? m_view->GetViewerControl() : nullptr;
    if (!control)
        return 0;
    ControlBaseBroadcast(control, m_type == 3 ? kCloseFullScreenImageView : kShowFullScreenImageView);
    return 1;
}

// Knows only Swallow, SlidePath and FocusBackAfter; a row with another special runs as a plain one
// here, and row arguments are not passed on.
int CSlideShowInputHandler::OnKeyDown(int key)
{
    CViewerControl* control = m_view ? m_view->GetViewerControl() : nullptr;
    if (!control)
        return 0;
    const KeyRow* row = FindKeyRow(SlideShowKeys(), key, Down(VK_CONTROL), Down(VK_MENU), Down(VK_SHIFT));
    if (!row)
        return 0;
    if (row->special == KeySpecial::Swallow)
        return 1;
    SendClick(row->clickCode);
    CViewerWndBase* window = m_view->GetViewerWnd(kWndSlideShow, 1);
    IImageViewContent* content = window ? window->GetImageViewContent() : nullptr;
    // Read before the first command goes out, because on the SlidePath rows that command is
    // kSlideClose and the path belongs to the show being closed.
    const std::u16string path
        = row->special == KeySpecial::SlidePath && content ? content->GetCurrentFilePath() : std::u16string();
    ControlBaseBroadcast(control, row->command);
    if (row->secondCommand)
        ControlBaseBroadcast(control, row->secondCommand,
            row->special == KeySpecial::SlidePath ? CommandArgs::Of(path) : CommandArgs {});
    if (row->special == KeySpecial::FocusBackAfter)
        FocusBack(window);
    return 1;
}

// F8 works on release here, while the key tables of the other windows act on the press.
int CThumbInputHandler::OnKeyUp(int key)
{
    CViewerControl* control = m_view ? m_view->GetViewerControl() : nullptr;
    if (key != VK_F8 || !control)
        return 0;
    ControlBaseBroadcast(control, kAppEnvironment);
    return 1;
}

int CThumbInputHandler::OnMouseWheel(int, int delta, int, int)
{
    // Without Ctrl the wheel is not consumed, which leaves it free for ordinary scrolling.
    if (!Down(VK_CONTROL) || !m_view)
        return 0;
    CViewerWndBase* window = m_view->GetViewerWnd(kWndBrowser, 1);
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    if (!browser)
        return 0;
    if (delta > 0)
        browser->GrowThumbnails();
    else
        browser->ShrinkThumbnails();
    return 1;
}

} // namespace viewer
