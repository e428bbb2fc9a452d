/*
 * Writes edited photos back over their own files or under a new name, and supplies the Save As
 * dialog with its photos and callbacks. Saving in place runs through WriteOver: read the old
 * file's format, mode and tags, back it up, encode, rename the new file over it, then trash the
 * backup. Save As runs through WriteTo, which shares the encode and rename steps but makes no
 * backup. m_saving is held while a write runs, so a second call on the same facade returns Busy.
 * Encoder, file dialog, trash and click counter are replaceable services; the constructor fills
 * those left empty.
 */
#include "EditActionFacade.h"

#include "CCenterFileDialog.h"

#include "account/CTallyoManager.h"

#include "common/files/CZPFileUtil.h"
#include "common/photo/ExifSummary.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "suite/saveas/CDlgSaveAs.h"
#include "suite/saveas/CSaveAsFileSendListener.h"
#include "common/shell/AppShell.h"
#include "commdlg.h"
#include "fileapi.h"
#include "ltfil.h"
#include "shell/IImageEditWindow.h"
#include "shell/EditorLogin.h"
#include "shell/PathText.h"
#include "shell/UIInterfaceMgr.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "lists/basket/UploadProgressRelay.h"
#include "online/OnlineModule.h"
#include "tools/collage/DriveCloudPhotos.h"
#include "winuser.h"
#include "winutf.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using namespace suite;

using namespace common;

using namespace content;

namespace editor {
namespace {

// Counters run from 0 to 99, so the "%02d" in BackupName stays at two digits. With all hundred
// names taken, MakeBackup gives up and nothing is written.
constexpr int kBackupCounters = 100;

// Save As formats by extension, as the save dialog's filter lists them.
struct NamedFormat {
    // Lower case and with its dot, because FormatOfName lowers the name's extension and then
    // compares for equality.
    std::u16string_view extension;
    int format;
};
constexpr std::array<NamedFormat, 11> kNamedFormats { { { u".jpg", FILE_JPEG }, { u".jpeg", FILE_JPEG },
    { u".jpe", FILE_JPEG }, { u".jfif", FILE_JPEG }, { u".png", FILE_PNG }, { u".bmp", FILE_BMP }, { u".dib", FILE_BMP },
    { u".rle", FILE_BMP }, { u".gif", FILE_GIF }, { u".tif", FILE_TIF }, { u".tiff", FILE_TIF } } };

// The save dialog's filter: entry n (from 1) shows text, matches patterns, saves as format.
struct SaveFilter {
    std::u16string_view text;
    std::u16string_view patterns;
    int format;
};
// The order matters: position plus one is the dialog's filter index. Each format appears once, and
// an extension added to kNamedFormats belongs in the patterns here too.
constexpr std::array<SaveFilter, 5> kSaveFilters { {
    { u"JPEG (*.jpg;*.jpeg;*.jpe;*.jfif)", u"*.jpg;*.jpeg;*.jpe;*.jfif", FILE_JPEG },
    { u"PNG (*.png)", u"*.png", FILE_PNG },
    { u"BMP (*.bmp;*.dib;*.rle)", u"*.bmp;*.dib;*.rle", FILE_BMP },
    { u"GIF (*.gif)", u"*.gif", FILE_GIF },
    { u"TIF (*.tif;*.tiff)", u"*.tif;*.tiff", FILE_TIF },
} };
// The overwrite prompt is the only question asked before an existing target is replaced; WriteTo
// does not ask again.
constexpr DWORD kSaveDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

// A file descriptor closed on every path out.
class FileHandle {
public:
    // Takes over the descriptor. A negative one, from a failed open, is allowed and is never
    // closed.
    explicit FileHandle(int fd) : m_fd(fd) { }
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Two copies would close the same descriptor twice.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return m_fd; }
    bool Close()
    {
        // For callers that must know whether close succeeded, as a write error can surface only
        // there. The member is cleared first so the destructor cannot close the number again after
        // the system has handed it out anew. A second call returns true.
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// write may take fewer bytes than offered, so the loop moves on by what was taken: of 65536 bytes
// with 40000 written, 25536 go into the next round. A call interrupted by a signal is repeated; a
// return of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies in 64 KiB pieces until read returns 0, so an empty source succeeds. The target descriptor
// stays the caller's to close, and after a failure it may hold part of the data.
bool CopyInto(const std::string& source, int target)
{
    FileHandle in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return false;
    std::array<uint8_t, 1 << 16> buffer;
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(target, buffer.data(), static_cast<size_t>(got)))
            return false;
    }
}

// Opens the path afresh, so it flushes whichever file bears the name at that moment. The flags let
// the same code open a folder with O_DIRECTORY.
bool SyncPath(const std::string& path, int flags)
{
    FileHandle file(::open(path.c_str(), flags | O_CLOEXEC));
    return file.Get() >= 0 && ::fsync(file.Get()) == 0;
}

// "a.jpg" gives ".", "/a.jpg" gives "/" and "/p/a.jpg" gives "/p". Without the middle case a file
// in the root would yield an empty folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A copy of the photo under the first free backup name, made with O_EXCL so that it never
// replaces a file; the copy is on disk before the save goes on. Empty when none could be made.
std::u16string MakeBackup(const std::u16string& path)
{
    const std::string source = win32::NativePath(path);
    for (int counter = 0; counter < kBackupCounters; ++counter) {
        const std::u16string name = CEditActionFacade::BackupName(path, counter);
        const std::string native = win32::NativePath(name);
        // O_EXCL makes the test for a free name and its creation one step, so two savers cannot
        // take the same name. Mode 0600 keeps the copy private to the user.
        FileHandle out(::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (out.Get() < 0) {
            // Only a taken name is worth another counter. Other errors, such as a folder that
            // cannot be written, end the attempt.
            if (errno == EEXIST)
                continue;
            return {};
        }
        // The backup counts only once copy, flush and close have all succeeded. Otherwise the
        // partial file is removed, so that it is not taken for a good copy.
        if (CopyInto(source, out.Get()) && ::fsync(out.Get()) == 0 && out.Close())
            return name;
        ::unlink(native.c_str());
        return {};
    }
    return {};
}

bool KitEncode(const CSurface& picture, int format, int bits, int quality, std::vector<uint8_t>& bytes)
{
    LTBITMAP bitmap;
    if (!picture.CopyToLeadBitmap(&bitmap))
        return false;
    // Empty output is treated as a failure even when the kit reports success, so a photo is never
    // replaced by a file of no bytes.
    return LtSaveMemory(&bitmap, bytes, format, bits, quality, nullptr) == LT_SUCCESS && !bytes.empty();
}

// The bits a format is written at, from the bits of the file it replaces.
int BitsFor(int format, int fileBits)
{
    // GIF stores at most 256 colours, whatever the depth of the source.
    if (format == FILE_GIF)
        return 8;
    // Only PNG and TIF keep 32 bits, and only from a 32-bit file; other depths, 8 or 48 for
    // instance, become 24. JPEG and BMP are always written at 24.
    if (format == FILE_PNG || format == FILE_TIF)
        return fileBits == 32 ? 32 : 24;
    return 24;
}

bool IsTurned(int viewPerspective)
{
    return viewPerspective != TOP_LEFT;
}

// The new file's bytes in a temporary file beside `target`, with the tags of `exif` and the
// mode of the file it replaces, flushed; then renamed over `target` and the folder flushed.
bool ReplaceAtomically(const std::string& target, const std::vector<uint8_t>& bytes, ExifSummary* exif, bool turned,
    mode_t mode)
{
    // The temporary file must lie in the target's own folder, because rename replaces a file in
    // one step only within one file system.
    const std::string folder = FolderOf(target);
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole string is the
    // name.
    const std::string name = target.substr(target.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    const std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot);
    // "/p/a.jpg" becomes "/p/.a.jpg.kelvo-XXXXXX.jpg". The real extension stays last, and its
    // length, 4 here, tells mkstemps where the six X characters end; it overwrites them in this
    // string.
    std::string temporary = folder + "/." + name + ".kelvo-XXXXXX" + suffix;
    FileHandle out(::mkstemps(temporary.data(), static_cast<int>(suffix.size())));
    if (out.Get() < 0)
        return false;
    // mkstemps creates the file with mode 0600, so the wanted mode has to be set before the
    // rename. Closing comes before the tags are written, since the tag writer opens the file by
    // name.
    bool ok = WriteAll(out.Get(), bytes.data(), bytes.size()) && ::fchmod(out.Get(), mode) == 0 && out.Close();
    if (ok && exif) {
        const std::u16string wide = win32::WidePath(temporary);
        exif->WriteTags(wide.c_str());
        // Comes after WriteTags so that the normal orientation has the last word over the source's
        // tags.
        if (turned)
            exif->WriteNormalOrientation(wide.c_str());
    }
    // The tag writer may have replaced the file: flush what is under the name now.
    ok = ok && SyncPath(temporary, O_RDONLY) && ::rename(temporary.c_str(), target.c_str()) == 0;
    // The rename is the last step that can fail, so on this path the target is still the old file
    // and only the temporary one has to go.
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Flushing the folder makes the rename itself last through a crash. Its result does not change
    // the outcome, as the new file already bears the name.
    SyncPath(folder, O_RDONLY | O_DIRECTORY);
    return true;
}

// The upload of a cloud photo a save-as run wrote back: every report goes to the photo basket's
// panel, each end to the dialog's listener.
class SaveAsUpload final : public online::IDriveUploadProgress {
public:
    explicit SaveAsUpload(std::shared_ptr<CSaveAsFileSendListener> listener)
        : m_listener(std::move(listener))
    {
    }
    void OnUploadProgress(int state, const std::u16string& path, int64_t total, int64_t sent) override
    {
        // The panel knows running, stopped and done: an end the transfer did not report is a stop.
        editorlists::UploadProgressRelay::Instance().OnUploadProgress(state < 0 ? 1 : state, path, total, sent);
        // The listener gets the state as reported, so a negative one is still distinct from a stop
        // here.
        if (m_listener)
            m_listener->OnSendResult(state, path);
    }

private:
    // Shared ownership keeps the listener valid as long as the upload holds this object, even
    // after the dialog has let go of it.
    const std::shared_ptr<CSaveAsFileSendListener> m_listener;
};

} // namespace

// The window and owner are borrowed and either may be null; the window must outlive the facade.
// The ask service may stay empty, because Ask then falls back to a message box.
CEditActionFacade::CEditActionFacade(IEditedPhotos* window, HWND owner, SaveServices services)
    : m_window(window)
    , m_owner(owner)
    , m_services(std::move(services))
{
    if (!m_services.encode)
        m_services.encode = KitEncode;
    if (!m_services.chooseTarget)
        m_services.chooseTarget = ChooseSaveAsTarget;
    if (!m_services.toTrash)
        m_services.toTrash = [](const std::u16string& path) { return CZPFileUtil::DeleteToRecycleBin(path.c_str()) != 0; };
    if (!m_services.sendClick)
        m_services.sendClick = [](int kind, int index) { account::CTallyoManager::GetInstance().Send(kind, index); };
}

void CEditActionFacade::CountSaveRun()
{
    // Counted per run that has a main window, whether or not anything is then written.
    if (m_owner)
        m_services.sendClick(kSaveClickKind, kSaveClickIndex);
}

std::u16string CEditActionFacade::BackupName(const std::u16string& path, int counter)
{
    // Builds the name in the photo's own folder: "/p/a.jpg" with counter 3 gives
    // "/p/a.jpg_origin_temp03.jpg". Repeating the extension at the end keeps the backup
    // recognisable as an image.
    std::u16string extension = ExtensionOf(path);
    if (extension.empty())
        extension = u".jpg";
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", counter);
    return path + u"_origin_temp" + win32::FromUtf8(digits) + extension;
}

int CEditActionFacade::GetSaveQuality(int format)
{
    return LtIsJpegFormat(format) ? 2 : 0;
}

int CEditActionFacade::FormatOfName(const std::u16string& path)
{
    // "/p/A.JPEG" is lowered to ".jpeg" and gives FILE_JPEG. An unknown or missing extension gives
    // 0, which SaveAsTo refuses.
    const std::u16string extension = AsciiLower(ExtensionOf(path));
    for (const NamedFormat& named : kNamedFormats)
        if (extension == named.extension)
            return named.format;
    return 0;
}

int CEditActionFacade::FilterIndexOfExtension(const std::u16string& extension)
{
    // The "x" turns a bare extension into a file name that FormatOfName can take apart. ".tiff"
    // gives FILE_TIF, found at position 4, so index 5; an extension no filter covers ends at 1,
    // JPEG.
    const int format = FormatOfName(u"x" + extension);
    for (size_t i = 0; i < kSaveFilters.size(); ++i)
        if (kSaveFilters[i].format == format)
            return static_cast<int>(i) + 1;
    return 1;
}

int CEditActionFacade::FormatOfFilterIndex(int index)
{
    // Reverses FilterIndexOfExtension. Indexes count from 1, so 0 and 6 are both out of range and
    // fall back to JPEG.
    return index >= 1 && index <= static_cast<int>(kSaveFilters.size()) ? kSaveFilters[size_t(index) - 1].format
                                                                         : FILE_JPEG;
}

bool CEditActionFacade::ChooseSaveAsTarget(const std::u16string& source, std::u16string& target, int& format, HWND owner)
{
    // The dialog expects text and pattern pairs, each string ended by a null character, with one
    // more null to close the list. They are appended one by one because a literal would stop at
    // the first.
    std::u16string filter;
    for (const SaveFilter& entry : kSaveFilters) {
        filter.append(entry.text);
        filter += u'\0';
        filter.append(entry.patterns);
        filter += u'\0';
    }
    filter += u'\0';
    const std::u16string extension = ExtensionOf(source);
    std::u16string name = source;
    MakeUniqueFileName(name);
    // The dialog takes the default extension without its dot; substr(1) needs the check for an
    // empty one.
    const std::u16string defaultExtension = extension.empty() ? std::u16string() : extension.substr(1);
    CCenterFileDialog dialog(FALSE, defaultExtension.empty() ? nullptr : defaultExtension.c_str(), name.c_str(),
        kSaveDialogFlags, filter.c_str(), owner ? owner : GetActiveWindow());
    dialog.m_ofn.nFilterIndex = static_cast<DWORD>(FilterIndexOfExtension(AsciiLower(extension)));
    if (dialog.DoModal() != IDOK)
        return false;
    const std::vector<std::u16string> paths = dialog.GetPaths();
    if (paths.empty())
        return false;
    target = paths.front();
    // Read back after the dialog closes, because the user may have switched to another filter.
    format = FormatOfFilterIndex(static_cast<int>(dialog.m_ofn.nFilterIndex));
    return !target.empty();
}

int CEditActionFacade::Ask(const std::u16string& text, UINT style)
{
    if (m_services.ask)
        return m_services.ask(m_owner, text, kSaveCaption, style);
    return MessageBoxW(m_owner, text.c_str(), kSaveCaption, style);
}

void CEditActionFacade::Tell(SaveResult result)
{
    // Only failures are announced; Saved, Declined, Busy and NothingToSave pass silently.
    switch (result) {
    case SaveResult::BackupFailed: Ask(kBackupFailedText, MB_OK | MB_ICONWARNING); break;
    case SaveResult::NoFileInfo:
    case SaveResult::EncodeFailed:
    case SaveResult::WriteFailed: Ask(kSaveFailedText, MB_OK | MB_ICONWARNING); break;
    default: break;
    }
}

SaveResult CEditActionFacade::Save()
{
    // Tested before the click is counted, so a refused call does not count as a run.
    if (m_saving)
        return SaveResult::Busy;
    CountSaveRun();
    CWorkspace* workspace = m_window ? m_window->GetWorkspace() : nullptr;
    // Another photo's edits are no reason to write this one again.
    if (!workspace || !m_window->IsShownModified())
        return SaveResult::NothingToSave;
    if (Ask(kSaveQuestion, MB_YESNO) != IDYES)
        return SaveResult::Declined;
    m_saving = true;
    SaveResult result = SaveResult::EncodeFailed;
    // When no surface can be made, the preset EncodeFailed stands and the user is told.
    if (std::unique_ptr<CSurface> picture = workspace->CreateCanvasSurface())
        result = WriteOver(*picture, workspace->GetSourcePath());
    m_saving = false;
    // The edits stay marked as unsaved after any failure, so the user can try again.
    if (result == SaveResult::Saved)
        m_window->MarkSaved();
    Tell(result);
    return result;
}

SaveResult CEditActionFacade::SaveEdited(IBaseThumbList& list)
{
    if (m_saving)
        return SaveResult::Busy;
    CountSaveRun();
    const int edited = list.GetSelectedModifiedCount();
    if (!m_window || edited < 1)
        return SaveResult::NothingToSave;
    std::u16string question = kSaveQuestion;
    // The simple question is used only when the one selected photo is the edited one. With three
    // selected and one edited, the other text appears with the number 1.
    if (edited != 1 || list.GetSelectedCount() != 1) {
        question = kSaveSeveralQuestion;
        // kSaveSeveralQuestion must contain "%d": without it find returns npos and replace throws.
        question.replace(question.find(u"%d"), 2, win32::FromUtf8(std::to_string(edited)));
    }
    if (Ask(question, MB_YESNO) != IDYES)
        return SaveResult::Declined;
    std::vector<std::u16string> paths;
    list.GetSelectedPaths(paths);
    m_saving = true;
    // One message for the lot: the first failure, else saved.
    SaveResult result = SaveResult::NothingToSave;
    for (const std::u16string& path : paths) {
        std::u16string file;
        const std::unique_ptr<CSurface> picture = m_window->EditedPicture(path, file);
        // The selection may include photos without edits; they yield no picture and are passed
        // over.
        if (!picture)
            continue;
        const SaveResult one = WriteOver(*picture, file);
        // Each photo is marked as soon as its own write succeeds, so a failure elsewhere in the
        // lot does not leave it looking unsaved.
        if (one == SaveResult::Saved)
            m_window->MarkFileSaved(file);
        // A failure does not stop the loop. Results of Saved, WriteFailed, Saved give WriteFailed,
        // and a later failure of another kind does not displace the first.
        if (result == SaveResult::NothingToSave || (result == SaveResult::Saved && one != SaveResult::Saved))
            result = one;
    }
    m_saving = false;
    Tell(result);
    return result;
}

std::shared_ptr<CZPLeadBitmap> CEditActionFacade::EditedBitmap(IEditedPhotos* photos, const std::u16string& path)
{
    std::u16string file;
    const std::unique_ptr<CSurface> picture = photos ? photos->EditedPicture(path, file) : nullptr;
    LTBITMAP bitmap;
    // Null covers a missing window, a photo with no edited picture and a failed copy alike;
    // callers cannot tell them apart.
    if (!picture || !picture->CopyToLeadBitmap(&bitmap))
        return nullptr;
    auto image = std::make_shared<CZPLeadBitmap>();
    if (!image->CopyBitmapFrom(bitmap))
        return nullptr;
    return image;
}

std::vector<std::u16string> CEditActionFacade::SaveAsDialogPhotos(
    IEditedPhotos* photos, bool allModified, bool cloudOnly)
{
    std::vector<std::u16string> paths;
    if (allModified) {
        editorlists::CThumbListSyncMgr::GetInstance()->GetModifiedPaths(paths);
        // The open photos' own histories count as well: an undo after a save, or a photo opened
        // outside the edit set, leaves edits the set does not mark.
        if (photos) {
            for (const std::u16string& file : photos->GetUnsavedFiles()) {
                CWorkspace* canvas = photos->FindWorkspace(file);
                // Compared by canvas, not by path, because one canvas can be listed under two
                // names: a collage is known to the edit set by its own file. Comparing strings
                // would offer it twice.
                if (std::none_of(paths.begin(), paths.end(),
                        [&](const std::u16string& listed) { return photos->FindWorkspace(listed) == canvas; }))
                    paths.push_back(file);
            }
        }
        if (cloudOnly)
            std::erase_if(paths, [](const std::u16string& path) { return !IsInCloudCache(path); });
    } else if (UIInterfaceMgr::GetCurrentAreaId() == UIInterfaceMgr::kEditWindowId) {
        // Without the all-modified option the active area decides: the photo on show in the edit
        // window, elsewhere the basket's selection. cloudOnly plays no part in either case.
        if (CWorkspace* shown = photos ? photos->GetWorkspace() : nullptr)
            paths.push_back(shown->GetSourcePath());
    } else if (IBaseThumbList* basket = UIInterfaceMgr::GetBaseThumbList()) {
        basket->GetSelectedPaths(paths);
    }
    return paths;
}

void CEditActionFacade::RunSaveAsDialog(IEditedPhotos* photos, bool allModified, bool cloudOnly)
{
    CDlgSaveAs dialog;
    if (allModified)
        dialog.SetSaveAllModified(1);
    if (cloudOnly)
        dialog.SetCloudOnly(1);
    dialog.SetWriterServices(SaveAsServices(photos, dialog.GetSendListener()));
    // Only for this run: the window behind `photos` may be gone by the next one.
    CDlgSaveAs::SetPhotoSource(
        [photos](bool all, bool cloud) { return SaveAsDialogPhotos(photos, all, cloud); });
    dialog.DoModal(::GetActiveWindow());
    CDlgSaveAs::SetPhotoSource({});
}

saveas::Services CEditActionFacade::SaveAsServices(
    IEditedPhotos* photos, const std::shared_ptr<CSaveAsFileSendListener>& listener, SaveServices save)
{
    // The callbacks hold `photos` as a plain pointer, so they must not be called once that window
    // is gone.
    saveas::Services services;
    services.editedImage = [photos](const std::u16string& path) { return EditedBitmap(photos, path); };
    services.isCloudPhoto = IsInCloudCache;
    // The editor reaches the drive through the process's cloud drive (the online module), the
    // one its collage cells download through; while it is closed no full-size file is named,
    // so nothing is written into the cache or uploaded.
    services.cloudFullSizePath = [](const std::u16string& path) {
        tools::DriveCloudPhotos drive(tools::GetEditorCloudDrive);
        // An empty path tells the dialog that there is no full-size file to write.
        if (!drive.IsSignedIn())
            return std::u16string();
        return drive.IsFullSize(path) ? path : drive.FullSizeOf(path);
    };
    services.saveSurfaceInPlace = [photos, save](const std::u16string& fullSize) {
        CWorkspace* workspace = photos ? photos->FindWorkspace(fullSize) : nullptr;
        if (!workspace)
            return saveas::InPlace::NotOpen;
        // A fresh facade per photo, without an owner, is enough because SaveSurfaceInPlace shows
        // no messages. Any result other than Saved is passed on as Failed.
        return CEditActionFacade(photos, nullptr, save).SaveSurfaceInPlace(*workspace) == SaveResult::Saved
            ? saveas::InPlace::Written
            : saveas::InPlace::Failed;
    };
    services.uploadCloudPhoto = [listener](const std::u16string& fullSize) {
        // Looked up at each call instead of being captured, since the drive may open or close
        // while the dialog is up.
        online::ICloudDrive* drive = tools::GetEditorCloudDrive();
        return drive && drive->IsOpen() && drive->UploadFullSize(fullSize, std::make_shared<SaveAsUpload>(listener));
    };
    if (listener) {
        listener->SetRefresh([](const std::u16string& fullSize) {
            if (online::ICloudDrive* drive = tools::GetEditorCloudDrive())
                drive->RefreshFullSize(fullSize);
        });
    }
    return services;
}

SaveResult CEditActionFacade::SaveSurfaceInPlace(CWorkspace& workspace)
{
    // Unlike Save, this asks nothing, reports nothing to the user and counts no click; the caller
    // acts on the result.
    if (m_saving)
        return SaveResult::Busy;
    const std::unique_ptr<CSurface> picture = workspace.CreateCanvasSurface();
    if (!picture)
        return SaveResult::NothingToSave;
    const std::u16string source = workspace.GetSourcePath();
    m_saving = true;
    const SaveResult result = WriteOver(*picture, source);
    m_saving = false;
    if (result == SaveResult::Saved) {
        if (m_window)
            m_window->MarkFileSaved(source);
        // A collage is known to the edit set by its own file.
        editorlists::CThumbListSyncMgr::GetInstance()->SetState(
            workspace.IsLayoutMode() ? workspace.GetFilePath() : source, 0);
    }
    return result;
}

SaveResult CEditActionFacade::WriteOver(const CSurface& picture, const std::u16string& path)
{
    // Format, mode and tags are all read before anything is written, because the rename in
    // ReplaceAtomically takes the old file away from this path.
    LTFILEINFO info;
    if (LtFileInfo(path.c_str(), &info, 0, nullptr) != LT_SUCCESS)
        return SaveResult::NoFileInfo;
    const std::string native = win32::NativePath(path);
    struct stat status {};
    if (::stat(native.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return SaveResult::NoFileInfo;
    ExifSummary exif;
    const bool hadExif = exif.Read(path.c_str());

    const std::u16string backup = MakeBackup(path);
    if (backup.empty())
        return SaveResult::BackupFailed;
    std::vector<uint8_t> bytes;
    // Encodes in the format found in the file itself, not the one its extension suggests. A 24-bit
    // JPEG is written again as JPEG at 24 bits with quality 2.
    if (!m_services.encode(picture, info.Format, BitsFor(info.Format, info.BitsPerPixel), GetSaveQuality(info.Format), bytes))
        return SaveResult::EncodeFailed;
    // The mask keeps the permission bits and drops the file type that st_mode also carries.
    if (!ReplaceAtomically(native, bytes, hadExif ? &exif : nullptr, IsTurned(info.ViewPerspective), status.st_mode & 07777))
        return SaveResult::WriteFailed;
    // The photo as it was goes to the trash only now that the new one is in place.
    m_services.toTrash(backup);
    return SaveResult::Saved;
}

SaveResult CEditActionFacade::SaveAs()
{
    CWorkspace* workspace = m_window ? m_window->GetWorkspace() : nullptr;
    if (m_saving)
        return SaveResult::Busy;
    if (!workspace || !m_services.chooseTarget)
        return SaveResult::NothingToSave;
    std::u16string target;
    int format = 0;
    if (!m_services.chooseTarget(workspace->GetSourcePath(), target, format, m_owner))
        return SaveResult::Declined;
    // SaveAsTo checks the workspace and m_saving again, as either may have changed while the
    // dialog was open.
    return SaveAsTo(target, format);
}

SaveResult CEditActionFacade::SaveAsTo(const std::u16string& target, int format)
{
    CWorkspace* workspace = m_window ? m_window->GetWorkspace() : nullptr;
    if (m_saving)
        return SaveResult::Busy;
    if (!workspace || target.empty() || format == 0)
        return SaveResult::NothingToSave;
    m_saving = true;
    SaveResult result = SaveResult::EncodeFailed;
    if (std::unique_ptr<CSurface> picture = workspace->CreateCanvasSurface())
        result = WriteTo(*picture, workspace->GetSourcePath(), target, format);
    m_saving = false;
    // Only writing over the photo's own file settles its edits. A copy under another name leaves
    // the open photo as unsaved as before.
    if (result == SaveResult::Saved && target == workspace->GetSourcePath())
        m_window->MarkSaved();
    Tell(result);
    return result;
}

SaveResult CEditActionFacade::WriteTo(
    const CSurface& picture, const std::u16string& source, const std::u16string& target, int format)
{
    LTFILEINFO info;
    // Unlike in WriteOver, an unreadable source is no obstacle, as the pixels come from the
    // canvas: depth falls back to 24 and orientation is left alone. A 32-bit source gives 32 bits
    // as TIF but 24 as JPEG.
    const bool known = LtFileInfo(source.c_str(), &info, 0, nullptr) == LT_SUCCESS;
    ExifSummary exif;
    const bool hadExif = exif.Read(source.c_str());
    std::vector<uint8_t> bytes;
    // Always encoded in the chosen format, so a name never holds another format's data.
    if (!m_services.encode(picture, format, BitsFor(format, known ? info.BitsPerPixel : 24), GetSaveQuality(format), bytes))
        return SaveResult::EncodeFailed;
    struct stat status {};
    // A new file takes the source's permissions, or 0644 when the source can no longer be
    // examined.
    const mode_t mode = ::stat(win32::NativePath(source).c_str(), &status) == 0 ? status.st_mode & 07777 : 0644;
    if (!ReplaceAtomically(win32::NativePath(target), bytes, hadExif ? &exif : nullptr,
            known && IsTurned(info.ViewPerspective), mode))
        return SaveResult::WriteFailed;
    return SaveResult::Saved;
}

} // namespace editor
