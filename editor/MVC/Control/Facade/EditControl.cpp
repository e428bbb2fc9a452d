/*
 * Runs the editor's edit commands. A broadcast id reaches CEditCommandHandler, which passes it to
 * CEditControl::Handle; that forwards list commands to the photo lists' handler and carries out
 * the others here or through the save facade. The area in front decides what printing, wallpaper,
 * saving and the viewer work on: the shown canvas in the edit window, otherwise the photo basket's
 * selection. Printing and wallpaper need a file, so the canvas is first flattened into a temporary
 * JPEG in a folder that lives as long as the control. Init must have run before broadcast commands
 * can arrive, as it registers the handler.
 */
#include "EditControl.h"

#include "Action/ToolShapeActions.h"
#include "common/controls/CRTTI.h"
#include "common/controls/CommandArgs.h"
#include "common/shell/AppShell.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "shellfileop.h"
#include "suitelists/CZPClipboardUtil.h"
#include "fileapi.h"
#include "handleapi.h"
#include "suite/print/CDlgPrint.h"
#include "shell/CMainWndSwitcher.h"
#include "shell/CollageInterfaces.h"
#include "shell/EditCommandIds.h"
#include "shell/IImageEditWindow.h"
#include "shell/UIInterfaceMgr.h"
#include "suite/texts/DialogTexts.h"
#include "suite/wallpaper/CDlgCreateWPaper.h"
#include "win32/ProgramStart.h"
#include "winuser.h"
#include "winutf.h"
#include "workspace/CWorkspace.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

using namespace suite;

using namespace common;

using namespace suitelists;

namespace editor {
namespace {

constexpr int kJpegCode = 10;
// MakeTempImagePath tries the numbers 0000 to 9998, so a name keeps its four digits.
constexpr int kTempNames = 9999;

// Handle checks this before its own switch; these ids go to the photo lists' handler together with
// their argument.
bool IsListCommand(int id)
{
    switch (id) {
    case kCmdRemoveSelectedThumb:
    case kCmdRemoveAllThumb:
    case kCmdShowEdit:
    case kCmdShowEditList:
    case kCmdShowEditedImage: return true;
    default: return false;
    }
}

// The photo basket's list while the basket is shown, else null.
IBaseThumbList* ShownBasketList()
{
    // The area is checked first because the base list can be another one: in collage mode
    // ShowViewer gets the collage's list from the same call.
    if (UIInterfaceMgr::GetCurrentAreaId() != UIInterfaceMgr::kBasketWindowId)
        return nullptr;
    return UIInterfaceMgr::GetBaseThumbList();
}

bool IsRegularFile(const std::u16string& path)
{
    // With the error_code overload a missing or unreadable path gives false instead of an
    // exception.
    std::error_code error;
    return std::filesystem::is_regular_file(win32::NativePath(path), error);
}

} // namespace

const CRTTI CEditControl::s_class { "CEditControl", &CZPControlBase::s_class };

BOOL CEditCommandHandler::Handle(int commandId, const CommandArgs& args)
{
    // The first argument word matters only to the list commands; the other operations ignore it.
    return m_control.Handle(commandId, args.Get<int>(0));
}

void CEditControl::Init()
{
    GetCommandCenter().AddHandler(&m_handler);
}

CEditControl::CEditControl(CEditActionFacade& facade, IImageEditWindow* window, HWND owner, std::string suiteFolder,
    EditControlServices services)
    : m_facade(facade)
    , m_window(window)
    , m_owner(owner)
    , m_suiteFolder(std::move(suiteFolder))
    , m_services(std::move(services))
{
}

CEditControl::~CEditControl()
{
    // An empty name means that no temporary file was ever asked for or the folder could not be
    // made. Removal takes any files left inside too, and an error is dropped because a destructor
    // has nobody to report it to.
    if (!m_tempFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_tempFolder, ignored);
    }
}

int CEditControl::Handle(int id, int argument)
{
    // The test relies on the edit command ids lying between these two constants; an id added
    // outside them would be turned away here before reaching the switch.
    if (id < kCmdRemoveSelectedThumb || id > kCmdShowEditedImage)
        return 0;
    if (IsListCommand(id)) {
        // The basket may not be made yet (a start with photos): the switcher makes it.
        if (CMainWndSwitcher* areas = CMainWndSwitcher::GetInstance(); areas && id == kCmdShowEditList)
            areas->ShowWindowById(CMainWndSwitcher::kBasketId);
        // Without the photo lists there is no selection to act on.
        if (const auto& lists = UIInterfaceMgr::GetListCommandHandler())
            lists(id, argument);
        // The command counts as handled even when no list handler is installed.
        return 1;
    }
    switch (id) {
    case kCmdCreateWallPaper: CreateWallPaper(); break;
    case kCmdPrint: Print(); break;
    case kCmdShowViewer: ShowViewer(); break;
    case kCmdCopyTarget: CopyTarget(); break;
    case kCmdCopyFiles: CopyFiles(); break;
    case kCmdOpenExplorer: OpenExplorer(); break;
    case kCmdCopyAndSaveImage:
        if (m_services.saveAsDialog)
            m_services.saveAsDialog(m_owner);
        else
            CEditActionFacade::RunSaveAsDialog(m_window, false, false);
        break;
    // The panel is committed before the area is looked at, so both kinds of save see its edit. The
    // edit window saves the one shown canvas; any other area saves the selected photos that have
    // unsaved edits, or nothing when there is no list.
    case kCmdSave:
        if (m_services.commitPanel)
            m_services.commitPanel();
        if (UIInterfaceMgr::GetCurrentAreaId() == UIInterfaceMgr::kEditWindowId) {
            m_facade.Save();
        } else if (IBaseThumbList* basket = UIInterfaceMgr::GetBaseThumbList()) {
            m_facade.SaveEdited(*basket);
        }
        break;
    case kCmdSaveAs:
        if (m_services.commitPanel)
            m_services.commitPanel();
        m_facade.SaveAs();
        break;
    default: break; // 11: nothing to do
    }
    return 1;
}

std::u16string CEditControl::MakeTempImagePath(const std::u16string& extension)
{
    if (m_tempFolder.empty()) {
        // A folder of our own: nobody else can put a file or a link where we write.
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/Kelvo.XXXXXX";
        // mkdtemp replaces the six X in place, so it needs the string's writable buffer, and
        // afterwards the pattern holds the real folder name. The member is set only on success, so
        // a later call tries again after a failure.
        if (!::mkdtemp(pattern.data()))
            return {};
        m_tempFolder = pattern;
    }
    const std::string ext = win32::ToUtf8(extension);
    for (int i = 0; i < kTempNames; ++i) {
        char name[32];
        // The dot belongs to the pattern, so the extension comes without one: number 7 with "jpeg"
        // gives "/zpbl0007.jpeg".
        std::snprintf(name, sizeof name, "/zpbl%04d.", i);
        const std::string path = m_tempFolder + name + ext;
        // O_EXCL makes the open fail when the name exists, so finding a free name and claiming it
        // is a single step. A failed open moves on to the next number. The file stays behind
        // empty, readable and writable by its owner only, for the caller to fill.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return win32::WidePath(path);
        }
    }
    return {};
}

// The caller owns the returned file and deletes it after use.
std::u16string CEditControl::WriteCanvasJpeg()
{
    CWorkspace* workspace = m_window ? m_window->GetWorkspace() : nullptr;
    if (!workspace)
        return {};
    const std::u16string path = MakeTempImagePath(u"jpeg");
    if (path.empty())
        return {};
    // A failed write would leave the file that MakeTempImagePath created, so it is deleted before
    // the empty result is returned.
    if (!CLayoutApplyAction::SaveImage(path, *workspace, kJpegCode)) {
        ::DeleteFileW(path.c_str());
        return {};
    }
    return path;
}

void CEditControl::CreateWallPaper()
{
    std::u16string photo;
    // Tells the canvas's copy, which is deleted at the end, from a basket photo, which is the
    // user's own file and must stay.
    bool temporary = false;
    if (UIInterfaceMgr::GetCurrentAreaId() == UIInterfaceMgr::kEditWindowId) {
        photo = WriteCanvasJpeg();
        temporary = true;
    } else if (IBaseThumbList* list = ShownBasketList()) {
        // The basket's first selected photo as it is on disk.
        std::vector<std::u16string> paths;
        list->GetSelectedPaths(paths);
        // Only the first selected photo is considered; when it is no longer a file, the command
        // ends without trying the next one.
        if (!paths.empty() && IsRegularFile(paths.front()))
            photo = paths.front();
    }
    if (photo.empty())
        return;
    if (m_services.wallpaper) {
        m_services.wallpaper(photo, m_owner);
    } else {
        CDlgCreateWPaper dialog;
        dialog.SetPhotoPath(photo);
        dialog.DoModal(::GetActiveWindow());
    }
    // Deleted only after the dialog or callback has returned, so a callback must be done with the
    // file by then.
    if (temporary)
        ::DeleteFileW(photo.c_str());
}

void CEditControl::Print()
{
    std::vector<std::u16string> photos;
    std::u16string temporary;
    if (UIInterfaceMgr::GetCurrentAreaId() == UIInterfaceMgr::kEditWindowId) {
        temporary = WriteCanvasJpeg();
        if (!temporary.empty())
            photos.push_back(temporary);
    } else if (IBaseThumbList* list = ShownBasketList()) {
        std::vector<std::u16string> selected;
        list->GetSelectedPaths(selected);
        for (const std::u16string& path : selected)
            if (!path.empty())
                photos.push_back(path);
    }
    // The list is empty when nothing is selected, when the basket is not shown, or when the canvas
    // could not be written; each case ends with this message.
    if (photos.empty()) {
        const std::u16string text = dialogtexts::Text(u"NOT_EXIST_SELECTED_IMAGE", u"선택한 사진이 없습니다.");
        const std::u16string caption = dialogtexts::Text(u"TITLE", u"글리모라");
        if (m_services.ask)
            m_services.ask(m_owner, text, caption, MB_OK | MB_ICONINFORMATION);
        else
            dialogtexts::ShowMessage(m_owner, text, caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (m_services.print) {
        m_services.print(photos, m_owner);
    } else {
        CDlgPrint dialog;
        for (const auto& photo : photos)
            dialog.AddPhoto(photo);
        dialog.DoModal(::GetActiveWindow());
    }
    // The basket's photos are the user's own files: only the canvas's copy goes.
    if (!temporary.empty())
        ::DeleteFileW(temporary.c_str());
}

void CEditControl::CopyTarget()
{
    IBaseThumbList* list = ShownBasketList();
    if (!list)
        return;
    const std::u16string folder = m_services.chooseFolder ? m_services.chooseFolder(m_owner) : BrowseForFolder(m_owner, nullptr);
    // An empty folder means that none was chosen. The selection is read only after this.
    if (folder.empty())
        return;
    std::vector<std::u16string> paths;
    list->GetSelectedPaths(paths);
    if (paths.empty())
        return;
    // The shell's list form: each name ended by a NUL, the list by one more.
    std::u16string from;
    // Two photos become "/a/1.jpg", NUL, "/b/2.jpg", NUL, NUL. Without the extra NUL the shell
    // would read on past the last name.
    for (const std::u16string& path : paths) {
        from += path;
        from.push_back(u'\0');
    }
    from.push_back(u'\0');
    // The target is a list too.
    const std::u16string to = folder + u'\0';
    SHFILEOPSTRUCTW copy {};
    copy.hwnd = m_owner;
    copy.wFunc = FO_COPY;
    // The structure holds bare pointers, so both strings must live until SHFileOperationW returns.
    copy.pFrom = from.c_str();
    // The NUL inside the string and the one c_str adds after it form the double ending of a
    // one-entry list.
    copy.pTo = to.c_str();
    copy.fFlags = FOF_NOCONFIRMMKDIR;
    SHFileOperationW(&copy);
}

void CEditControl::CopyFiles()
{
    IBaseThumbList* list = ShownBasketList();
    if (!list)
        return;
    std::vector<std::u16string> paths;
    list->GetSelectedPaths(paths);
    // Leaving here keeps the clipboard's present content when nothing is selected.
    if (paths.empty())
        return;
    // Always a copy: the editor never cuts photos out of the basket.
    CZPClipboardUtil::SetFiles(paths, false);
}

void CEditControl::OpenExplorer()
{
    // The area is not checked here, unlike in the copy commands, so this also works on the list
    // current in the edit window.
    IBaseThumbList* list = UIInterfaceMgr::GetBaseThumbList();
    if (!list)
        return;
    std::vector<std::u16string> paths;
    list->GetSelectedPaths(paths);
    // Only the first path is tested and shown; if it no longer exists, the command does nothing.
    if (paths.empty() || ::GetFileAttributesW(paths.front().c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    if (m_services.showInFolder)
        m_services.showInFolder(paths.front());
    else
        OpenInExplorer(paths.front().c_str(), TRUE);
}

void CEditControl::ShowViewer()
{
    std::vector<std::u16string> arguments;
    if (UIInterfaceMgr::GetCurrentAreaId() != UIInterfaceMgr::kEditWindowId) {
        // The basket: its first selected photo, or the viewer alone when nothing is selected.
        IBaseThumbList* list = UIInterfaceMgr::GetBaseThumbList();
        if (!list)
            return;
        std::vector<std::u16string> paths;
        list->GetSelectedPaths(paths);
        if (!paths.empty())
            arguments.push_back(paths.front());
    } else if (IEditToolWnd* tool = UIInterfaceMgr::GetEditToolWnd();
               tool && tool->GetToolMode() == IEditToolWnd::kCollageMode) {
        // A collage is no file the viewer could show: the collage list's first selected photo.
        IBaseThumbList* list = UIInterfaceMgr::GetBaseThumbList();
        std::vector<std::u16string> paths;
        if (list)
            list->GetSelectedPaths(paths);
        // An empty collage selection starts nothing, whereas an empty basket selection still opens
        // the viewer.
        if (paths.empty())
            return;
        arguments.push_back(paths.front());
    } else if (m_window && m_window->GetWorkspace()) {
        // The shown photo is the image box's selected one.
        arguments.push_back(m_window->GetPhotoPath());
    }
    // The viewer is looked for in the suite folder, or beside the running program when none was
    // given: "/opt/suite" leads to "/opt/suite/KelvoViewer". If the link cannot be read the folder
    // is empty, and the bare program name remains.
    std::error_code error;
    const std::filesystem::path folder = m_suiteFolder.empty()
        ? std::filesystem::read_symlink("/proc/self/exe", error).parent_path()
        : std::filesystem::path(m_suiteFolder);
    const std::u16string program = win32::WidePath((folder / "KelvoViewer").string());
    if (m_services.start) {
        m_services.start(program, arguments);
        return;
    }
    win32::ProgramStart start;
    start.program = program;
    start.arguments = arguments;
    start.detached = true;
    // Closing the handle only gives up this process's hold on it; the viewer runs on.
    if (HANDLE process = win32::StartProgram(start))
        ::CloseHandle(process);
}

} // namespace editor
