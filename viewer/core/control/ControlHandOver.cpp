// The control's actions that reach beyond the viewer's windows: the colour picker, the
// dialogs of other parts of the viewer, sending photos and the hand-over to the editor.

#include "core/control/CViewerControl.h"

#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "suitelists/ContentPath.h"
#include "core/view/IBrowsePanes.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"
#include "core/view/IMainFrame.h"
#include "core/login/LoginSharing.h"
#include "core/control/PhotoRecordStore.h"
#include "common/windows/SuiteWindows.h"
#include "content/folders/IZPContentBase.h"
#include "core/view/ViewerWindowTypes.h"
#include "core/app/UiTextTable.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "libloaderapi.h"
#include "winuser.h"

#include <array>
#include <atomic>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

// Holds the process id from the last picker start that yielded a process handle, zero before that.
// It is not cleared when the picker ends, so a nonzero value does not prove that the picker still
// runs.
std::atomic<DWORD> g_startedPicker { 0 };
std::atomic<DWORD> g_startedEditor { 0 };

// OpenEditor takes the existence of a mutex with this name as the sign that an editor runs, so the
// editor must create it under exactly this name.
constexpr LPCWSTR kEditorMutex = u"Global_GlimmoraEditMutex";
// These two message numbers are an agreement with the editor's window, which must handle the same
// values.
constexpr UINT kCollageHandOver = 37772;
constexpr UINT kEditingHandOver = 37773;

std::u16string ProgramFolder()
{
    WCHAR path[520] {};
    GetModuleFileNameW(nullptr, path, 520);
    std::u16string folder = path;
    const size_t slash = folder.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash);
}

// The editor opens neither multi-page nor layered files, nor photos inside archives.
bool IsEditablePhoto(IZPContentBase* content)
{
    // The kind is tested first, so the path of anything but a photo is not looked at. The content
    // must not be null.
    return content->GetKind() == kKindPhoto && IsEditablePhotoPath(ContentFullPath(content));
}

} // namespace

DWORD CViewerControl::StartedPixelPickerProcess()
{
    return g_startedPicker;
}

void CViewerControl::PixelPicker()
{
    // The caption is the key by which a running picker is found, so this text must equal the title
    // of the picker's window. An empty text skips the search, since it would identify no
    // particular dialog, and a picker is started instead.
    const std::u16string caption = UiTextTable::GetInstance()->GetText(u"APPACTION_SHOW_PIXELINFO");
    // #32770 is the window class that Windows gives to standard dialogs; many programs share it,
    // so the title has to narrow the match.
    if (const HWND picker = caption.empty() ? nullptr : FindWindowW(u"#32770", caption.c_str())) {
        ShowWindow(picker, SW_SHOW);
        SetForegroundWindow(picker);
        return;
    }
    StartPixelPicker(ProgramFolder() + u"/Huepicker");
}

void CViewerControl::StartPixelPicker(const std::u16string& program, const std::u16string& parameters)
{
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    // Without this flag hProcess stays null, and the process id could not be recorded below. With
    // it, the handle belongs to the caller and must be closed.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOW;
    // ShellExecuteExW can succeed without giving a process handle, so both are checked; in that
    // case the earlier id stays as it was.
    if (ShellExecuteExW(&info) && info.hProcess) {
        g_startedPicker = GetProcessId(info.hProcess);
        // Closing the handle does not end the picker; only the id is kept.
        CloseHandle(info.hProcess);
    }
}

// The login dialog runs through the login manager of the account part (without it nothing is
// shown), over the active window; the frame then shows the login as it now stands.
void CViewerControl::Login()
{
    CViewerView* view = GetViewerView();
    const HWND active = GetActiveWindow();
    // The owner is the calling thread's active window, else the main frame, else none when there
    // is no view either.
    GetLoginManager().Login(active ? active : view ? view->GetMainFrameHwnd() : nullptr);
    RefreshFrameLogin();
}
// The command only refreshes the frame; signing out is the login manager's (LogoutShared).
void CViewerControl::Logout()
{
    RefreshFrameLogin();
}

void CViewerControl::RefreshFrameLogin()
{
    CViewerView* view = GetViewerView();
    IMainFrame* frame = view ? view->GetMainFrame() : nullptr;
    if (!frame)
        return;
    // The layout runs first, so that the repaint requested below draws the frame in its new
    // arrangement.
    frame->Layout();
    if (const HWND window = frame->GetHwnd())
        InvalidateRect(window, nullptr, TRUE);
}
// The import dialog belongs to the import part, which installs it.
void CViewerControl::ImportPhoto()
{
    RunDialog(DialogCommand::ImportPhoto);
}

namespace {

// The table size comes from the last command, so SendDefaultMail must stay last in the enum. A
// command added after it would index past the end of the table.
constexpr size_t kDialogCommands = static_cast<size_t>(CViewerControl::DialogCommand::SendDefaultMail) + 1;

std::array<CViewerControl::DialogHandler, kDialogCommands>& DialogHandlers()
{
    // A static inside the function is built on the first call, so a handler can be installed even
    // while other files' globals are still being initialised.
    static std::array<CViewerControl::DialogHandler, kDialogCommands> handlers;
    return handlers;
}

// Save As has its own slot because its handler also receives the area to save; the entry for
// SaveAs in the table above stays unused.
CViewerControl::SaveAsHandler& SaveAsDialog()
{
    static CViewerControl::SaveAsHandler handler;
    return handler;
}

} // namespace

void CViewerControl::SetDialogHandler(DialogCommand command, DialogHandler handler)
{
    if (command == DialogCommand::SaveAs) {
        // A plain handler is wrapped so that it ignores the area. An empty one is passed on as
        // empty, because a wrapper around it would count as installed and HasDialog would answer
        // true.
        SetSaveAsHandler(
            handler ? [handler](CViewerView& view, const SaveAsArea&) { handler(view); } : SaveAsHandler());
        return;
    }
    DialogHandlers()[static_cast<size_t>(command)] = std::move(handler);
}

void CViewerControl::SetSaveAsHandler(SaveAsHandler handler)
{
    SaveAsDialog() = std::move(handler);
}

void CViewerControl::RunSaveAsDialog(const SaveAsArea& area)
{
    // The handler is held as a copy, so replacing it while the dialog is open does not destroy the
    // one that is running.
    const SaveAsHandler handler = SaveAsDialog();
    if (CViewerView* view = GetViewerView(); view && handler)
        handler(*view, area);
}

// Tells only whether a handler is installed; RunDialog also needs a viewer view before it calls
// one.
bool CViewerControl::HasDialog(DialogCommand command)
{
    if (command == DialogCommand::SaveAs)
        return static_cast<bool>(SaveAsDialog());
    return static_cast<bool>(DialogHandlers()[static_cast<size_t>(command)]);
}

void CViewerControl::RunDialog(DialogCommand command)
{
    CViewerView* view = GetViewerView();
    if (!view)
        return;
    if (command == DialogCommand::SaveAs) {
        // Through the general command no area is given, so the handler gets a default-built one.
        RunSaveAsDialog(SaveAsArea {});
        return;
    }
    // A copy: the dialog's message loop may run code that installs handlers.
    const DialogHandler handler = DialogHandlers()[static_cast<size_t>(command)];
    if (handler)
        handler(*view);
}

void CViewerControl::Environment()
{
    RunDialog(DialogCommand::Settings);
}
void CViewerControl::CreateWPaper()
{
    RunDialog(DialogCommand::Wallpaper);
}
namespace {

CViewerControl::PhotoPrintHandler& PrintHandler()
{
    static CViewerControl::PhotoPrintHandler handler;
    return handler;
}

} // namespace

void CViewerControl::SetPhotoPrintHandler(PhotoPrintHandler handler)
{
    PrintHandler() = std::move(handler);
}

bool CViewerControl::HasPhotoPrint()
{
    return static_cast<bool>(PrintHandler());
}

void CViewerControl::PhotoPrint()
{
    if (!PrintHandler())
        return;
    // The handler gets the type of the front window plus the data that suits it: the list for a
    // browser, the file path for an image view. For another window type the list is null and the
    // path empty.
    const int front = FrontType();
    IBaseList* list = nullptr;
    if (front == kWndBrowser)
        BrowserInFront(&list);
    std::u16string shown;
    if (front == kWndImageView)
        if (IImageViewContent* content = ContentInFront())
            shown = content->GetCurrentFilePath();
    PrintHandler()(front, list, shown);
}

// The senders belong to the sending part, which installs them.
void CViewerControl::SendBlog()
{
    RunDialog(DialogCommand::SendBlog);
}
void CViewerControl::SendVeloraMail()
{
    RunDialog(DialogCommand::SendVeloraMail);
}
void CViewerControl::SendDefaultMail()
{
    RunDialog(DialogCommand::SendDefaultMail);
}

// The photo basket is the editor database's table of photos to edit, shared with the editor;
// the asking window is answered 1, or 0 when a photo was refused.
void CViewerControl::AddBasket(HWND answer)
{
    constexpr UINT kBasketAnswer = 32870;
    constexpr const char16_t* kCaption = u"사진 바구니에 담기";
    // The answer reports refusals only. It stays 1 when the store is missing or takes nothing.
    int answerValue = 1;
    IPhotoRecordStore* store = GetPhotoRecordStore();
    CViewerView* view = GetViewerView();
    const HWND frame = view ? view->GetMainFrameHwnd() : nullptr;
    const int front = FrontType();
    if (front == kWndBrowser) {
        CViewerWndBase* window = Window(kWndBrowser, 1);
        IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
        if (IBaseList* list = browser ? browser->GetListObject() : nullptr) {
            IBrowsePanes* panes = GetBrowsePanes();
            if (!panes || !panes->GetCurrentTreeWindow())
                return;
            // Refused items do not stop the rest. With three selected items of which one is not
            // editable, two go to the store, the message appears once and the answer becomes 0.
            bool refused = false;
            int added = 0;
            for (const auto& content : list->GetSelectedContents()) {
                if (!IsEditablePhoto(content.Get())) {
                    refused = true;
                    continue;
                }
                if (store)
                    added += store->AddToBasket(ContentFullPath(content.Get()));
            }
            // One broadcast covers the whole selection, and none is sent when the store added
            // nothing.
            if (added > 0)
                BroadcastToSuiteWindows(0, SuiteTargetBoth, frame, 1);
            if (refused) {
                MessageBoxW(frame,
                    u"TIFF, PSD, 압축된 사진, 폴더는 편집할 수 없습니다.\r\n편집 가능한 사진만 사진 바구니에 담깁니다.",
                    kCaption, MB_OK);
                answerValue = 0;
            }
        }
    } else if (front == kWndImageView || front == kWndFullScreen) {
        CViewerWndBase* window = Window(front, 1);
        if (IImageViewContent* content = window ? window->GetImageViewContent() : nullptr) {
            IZPContentBase* shown = content->GetCurrentContent();
            if (!shown) {
                content->ShowContent(-1, 1, 1);
                return;
            }
            // Adopt takes over the pointer from GetCurrentContent, so the photo is released on
            // leaving this block, whichever branch runs.
            ContentRefPtr<IZPContentBase> photo = ContentRefPtr<IZPContentBase>::Adopt(shown);
            if (!IsEditablePhoto(photo.Get())) {
                MessageBoxW(frame,
                    front == kWndImageView ? u"TIFF, PSD, 압축된 사진 파일은 편집할 수 없습니다.\r\n편집 가능한 사진만 "
                                             u"사진 바구니에 담아주세요."
                                           : u"TIFF, PSD, 압축된 사진 파일은 편집할 수 없습니다.\r\n편집 가능한 사진만 "
                                             u"사진 바구니에 담깁니다.",
                    kCaption, MB_OK);
                answerValue = 0;
            } else if (store && store->AddToBasket(ContentFullPath(photo.Get())) > 0) {
                BroadcastToSuiteWindows(0, SuiteTargetBoth, frame, 1);
            }
        }
    }
    // SendMessageW returns only after the asking window has handled the answer, so the basket is
    // already up to date when that window reads it.
    if (answer)
        SendMessageW(answer, kBasketAnswer, static_cast<WPARAM>(answerValue), 0);
}

DWORD CViewerControl::StartedEditorProcess()
{
    // Zero until this process has started an editor itself; one that was found already running is
    // not recorded.
    return g_startedEditor;
}

std::u16string CViewerControl::EditorStartSwitch(int collage, int collect, bool basketHasPhotos)
{
    // Collage wins over editing, and only the value 1 counts as collage. So (1, 1, true) gives
    // -layout, (0, 1, true) gives -editing, and (0, 1, false) gives no switch.
    if (collage == 1)
        return u"-layout";
    return collect != 0 && basketHasPhotos ? u"-editing" : u"";
}

// The photos go to the editor through the editor database (the basket and the list of this
// hand-over); the editor is started when none runs, else raised and told to take them.
void CViewerControl::OpenEditor(int collect, int useShown, int collage)
{
    constexpr const char16_t* kCaption = u"사진 편집하기";
    IPhotoRecordStore* store = GetPhotoRecordStore();
    // The list is emptied before anything is collected, so photos from an earlier hand-over do not
    // mix with this one.
    if (store)
        store->ClearHandOver();
    CViewerView* view = GetViewerView();
    const HWND frame = view ? view->GetMainFrameHwnd() : nullptr;
    bool added = false;
    const int front = FrontType();
    // In the browser a nonzero useShown matches neither branch: nothing is collected, and the
    // editor is still opened or raised below.
    if (collect != 0 && front == kWndBrowser && useShown == 0) {
        CViewerWndBase* window = Window(kWndBrowser, 1);
        if (IBrowserWnd* browser = window ? window->AsBrowser() : nullptr) {
            IBaseList* list = browser->GetListObject();
            if (!list)
                return;
            bool refused = false;
            for (const auto& content : list->GetSelectedContents()) {
                if (!IsEditablePhoto(content.Get())) {
                    refused = true;
                    continue;
                }
                const std::u16string path = ContentFullPath(content.Get());
                if (!path.empty() && store && store->AddToHandOver(path))
                    added = true;
            }
            // A refusal here only informs the user, and the editor opens even if every item was
            // refused. In the image view and full screen branch, a refused photo ends the
            // hand-over.
            if (refused)
                MessageBoxW(frame,
                    u"TIFF, PSD, 압축된 사진, 폴더는 편집할 수 없습니다.\r\n편집 가능한 사진만 사진 바구니에 담고 "
                    u"편집합니다.",
                    kCaption, MB_OK);
        }
    } else if (collect != 0 && (front == kWndImageView || front == kWndFullScreen)) {
        CViewerWndBase* window = Window(front, 1);
        IImageViewContent* content = window ? window->GetImageViewContent() : nullptr;
        IZPContentBase* shown = content ? content->GetCurrentContent() : nullptr;
        if (!shown)
            return;
        ContentRefPtr<IZPContentBase> photo = ContentRefPtr<IZPContentBase>::Adopt(shown);
        if (!IsEditablePhoto(photo.Get())) {
            MessageBoxW(frame, u"TIFF, PSD, 압축된 사진은 편집할 수 없습니다.", kCaption, MB_OK);
            return;
        }
        const std::u16string path = ContentFullPath(photo.Get());
        if (!path.empty() && store && store->AddToHandOver(path))
            added = true;
    }
    // The suite's windows are told before the editor is started or messaged, and only if a photo
    // was really added.
    if (added)
        BroadcastToSuiteWindows(0, SuiteTargetBoth, frame, 1);

    // OpenMutexW opens an existing mutex and never creates one, so failure is read as no running
    // editor. The handle is closed at once, or the viewer would keep the mutex alive after the
    // editor has gone.
    if (HANDLE running = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kEditorMutex)) {
        CloseHandle(running);
    } else {
        // A new editor opens the basket's newest photo (or the collage) by its start switch.
        const std::u16string program = ProgramFolder() + u"/KelvoEditor";
        // The basket is queried after the photos were stored, and a missing store counts as an
        // empty basket.
        const std::u16string parameters = EditorStartSwitch(collage, collect, store && store->BasketHasPhotos());
        SHELLEXECUTEINFOW info {};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = u"open";
        info.lpFile = program.c_str();
        info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
        info.nShow = SW_SHOW;
        if (ShellExecuteExW(&info) && info.hProcess) {
            g_startedEditor = GetProcessId(info.hProcess);
            CloseHandle(info.hProcess);
        }
        // A newly started editor learns its task from the start switch, so it gets no message.
        return;
    }
    // The mutex can exist while the editor has no main window, for instance during its start; then
    // nothing is raised or sent.
    const HWND editor = FindWindowW(kEditorWindowClass, nullptr);
    if (!editor)
        return;
    // Restoring a minimised window also activates it, so the foreground call is needed only for
    // the other case.
    if (IsIconic(editor))
        ShowWindow(editor, SW_RESTORE);
    else
        SetForegroundWindow(editor);
    // This comes last because the message carries no photos: they must already be in the store
    // when the editor reacts. The call waits until the editor has handled it.
    SendMessageW(editor, collage == 1 ? kCollageHandOver : kEditingHandOver, 0, 0);
}

} // namespace viewer
