/*
 * Turns or mirrors the selected photos of a list in two passes. The first pass in Run collects the
 * selection, sorts out photos that cannot be written or read and may ask about quality loss; until
 * it ends no file is touched. The second hands each photo's path to ChangeOne, which works through
 * a temporary file, and sorts the result codes into lists of names for Report. Rotate and Flip
 * share Run: a flip mode of 0 means rotation.
 */
#include "thumbs/browser/BatchTransform.h"

#include "core/app/UiTextTable.h"
#include "common/settings/CZPRegData.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/IZPContentBase.h"
#include "content/processing/CLTImageProcessor.h"
#include "ltfil.h"
#include "thumbs/lists/CBaseList.h"
#include "thumbs/lists/ListPaths.h"
#include "winuser.h"
#include "winutf.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace viewer {

using namespace common;

using namespace content;

namespace {

constexpr uint16_t kOrientationTag = 0x0112;

// Compares the last characters with ASCII capitals folded, so the extension must be given in lower
// case: for PHOTO.PSD and .psd the loop starts at index 9 - 4 = 5. The length test keeps that
// unsigned subtraction from wrapping on a shorter name.
bool HasExtension(const std::u16string& name, std::u16string_view extension)
{
    if (name.size() < extension.size())
        return false;
    for (size_t i = 0; i < extension.size(); ++i) {
        char16_t ch = name[name.size() - extension.size() + i];
        if (ch >= u'A' && ch <= u'Z')
            ch = static_cast<char16_t>(ch - u'A' + u'a');
        if (ch != extension[i])
            return false;
    }
    return true;
}

// Answers the extension with its dot, so /p/a.tar.gz gives .gz. A dot before the last slash
// belongs to a folder: /p.old/a gives an empty string.
std::string Extension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

// A JPEG is turned losslessly only when all its blocks are whole and the transform can take
// it; any other JPEG is decoded and encoded again.
bool LosesQuality(const std::u16string& path)
{
    LTFILEINFO info;
    if (LtFileInfo(path.c_str(), &info, 0, nullptr) != LT_SUCCESS || !LtIsJpegFormat(info.Format))
        return false;
    int32_t blockWidth = 0;
    int32_t blockHeight = 0;
    if ((info.Flags & FILEINFO_NOT_TRANSFORMABLE) || !LtJpegBlockSize(info.Format, &blockWidth, &blockHeight)
        || blockWidth <= 0 || blockHeight <= 0)
        return true;
    // With 16 x 16 blocks, 4000 x 3000 pixels gives remainders 0 and 8, so the last row of blocks
    // is partial and the turn loses quality.
    return info.Width % blockWidth != 0 || info.Height % blockHeight != 0;
}

BatchTransform::LossConfirm& InstalledLossConfirm()
{
    static BatchTransform::LossConfirm confirm;
    return confirm;
}

} // namespace

void BatchTransform::SetLossConfirm(LossConfirm confirm)
{
    InstalledLossConfirm() = std::move(confirm);
}

// True without a question when no settings are set, the stored value is not 1 or no dialog is
// installed; otherwise only the answer 1 lets the batch go on.
bool BatchTransform::ConfirmLoss()
{
    const LossConfirm& confirm = InstalledLossConfirm();
    if (!m_settings || m_settings->GetSaveAlertAfterEdit() != 1 || !confirm)
        return true;
    int dontShowAgain = 0;
    const int answer = confirm(m_owner, dontShowAgain);
    // Stored whatever the answer: the box asks not to be asked again.
    m_settings->SetSaveAlertAfterEdit(0, dontShowAgain ? 0 : 1);
    return answer == 1;
}

BatchTransform::BatchTransform(CBaseList& list, HWND owner)
    : m_list(list)
    , m_owner(owner)
{
}

int BatchTransform::Rotate(bool left)
{
    return Run(left ? 270 : 90, 0);
}

int BatchTransform::Flip(int direction)
{
    return Run(0, direction == 1 ? 1 : 2);
}

void BatchTransform::Report(const std::u16string& key, const std::vector<std::u16string>& names)
{
    if (names.empty())
        return;
    if (m_reporter) {
        m_reporter(key, names);
        return;
    }
    std::u16string text = UiTextTable::GetInstance()->GetText(key);
    for (const std::u16string& name : names)
        text += u"\n" + name;
    ::MessageBoxW(m_owner, text.c_str(), UiTextTable::GetInstance()->GetTitle().c_str(), MB_OK);
}

int BatchTransform::Run(int degrees, int flipMode)
{
    struct Item {
        ContentRef content;
        std::string path;
    };
    std::vector<Item> items;
    std::vector<std::u16string> readOnly;
    std::vector<std::u16string> unreadable;
    bool lossy = false;
    int selected = 0;
    CZPLeadBitmap probe;
    int cursor = -1;
    while (ContentRef content = m_list.GetNextSelectedContent(&cursor)) {
        ++selected;
        const std::string path = ContentPathUtf8(content.Get());
        // Other items stay in the list with an empty path: they are passed over later but still
        // count towards the progress.
        if (content->GetKind() != kKindPhoto || path.empty()) {
            items.push_back({ content, {} });
            continue;
        }
        const std::u16string name = content->GetName();
        // The folder must be writable too, because the temporary file is created in it and renamed
        // there.
        if (content->IsReadOnly() == 1 || access(path.c_str(), W_OK) != 0
            || access(ParentOfUtf8(path).c_str(), W_OK) != 0)
            readOnly.push_back(name);
        else if (!probe.IsLoadableFile(win32::FromUtf8(path).c_str()))
            unreadable.push_back(name);
        else if (!lossy && LosesQuality(win32::FromUtf8(path)))
            lossy = true;
        items.push_back({ content, path });
    }
    // Nothing changes while one photo of the selection cannot be written or read.
    if (!readOnly.empty()) {
        Report(u"NOT_ALLOW_READONL", readOnly);
        return 0;
    }
    if (!unreadable.empty()) {
        Report(u"FILEROTATE_BPP_MESSAGE", unreadable);
        return 0;
    }
    if (lossy && !ConfirmLoss())
        return 0;
    int changed = 0;
    int done = 0;
    std::vector<std::u16string> psd;
    std::vector<std::u16string> locked;
    std::vector<std::u16string> failed;
    for (const Item& item : items) {
        if (!item.path.empty()) {
            const std::u16string name = item.content->GetName();
            // Rotation leaves .psd files alone and names them at the end; flips take them like
            // other photos.
            if (flipMode == 0 && HasExtension(name, u".psd")) {
                psd.push_back(name);
            } else {
                const int result = ChangeOne(item.path, degrees, flipMode);
                if (result == 1) {
                    ++changed;
                    // The thumbnails held in both sizes still show the old pixels, so they are
                    // released; RestartThumbnailLoading after the loop has them loaded again.
                    int32_t large = 1;
                    item.content->ReleaseThumbnail(large);
                    int32_t small = 0;
                    item.content->ReleaseThumbnail(small);
                    int32_t notify = 1;
                    item.content->RefreshFileInfo(notify);
                } else if (result == -5 || result == -14) {
                    locked.push_back(name);
                } else {
                    failed.push_back(name);
                }
            }
        }
        ++done;
        // Three selected items report 33, 66 and 100; the last progress call of Run then passes 0.
        if (m_progress && selected > 0)
            m_progress(done * 100 / selected);
    }
    if (m_progress && selected == 0)
        m_progress(100);
    Report(u"PSD_FILE_NO_ROTATE", psd);
    Report(u"FILE_LOCK_MESSAGE", locked);
    Report(u"FILEROTATE_FAIL_MESSAGE", failed);
    if (m_progress)
        m_progress(0);
    m_list.RestartThumbnailLoading();
    return changed;
}

// Works on a name beside the photo: /p/a.jpg gets a temporary /p/.a.jpg.XXXXXX.jpg, and the suffix
// length 4 tells mkstemps where the X's end. Staying in one folder keeps both names on one file
// system, which rename needs.
int BatchTransform::ChangeOne(const std::string& path, int degrees, int flipMode)
{
    struct stat info { };
    if (stat(path.c_str(), &info) != 0)
        return -1;
    // The temporary file keeps the extension: the encoder chooses the format by it.
    const std::string extension = Extension(path);
    const std::string folder = ParentOfUtf8(path);
    const std::string base = path.substr(folder.size() + 1);
    std::string pattern = folder + "/." + base + ".XXXXXX" + extension;
    const int fd = mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0)
        return errno == EACCES || errno == EROFS ? -5 : -1;
    close(fd);
    const std::u16string source = win32::FromUtf8(path);
    const std::u16string temporary = win32::FromUtf8(pattern);
    CZPLeadBitmap scratch;
    CLTImageProcessor* processor = scratch.GetProcessor();
    int result = processor ? (flipMode == 0 ? processor->RotateFile(source.c_str(), temporary.c_str(), degrees)
                                            : processor->FlipFile(source.c_str(), temporary.c_str(), flipMode))
                           : -1;
    if (result == 1) {
        // Metadata the encoder did not carry over is copied; the pixels are upright now.
        std::vector<LTEXIFTAG> sourceTags;
        std::vector<LTEXIFTAG> writtenTags;
        if (LtReadExifTags(source.c_str(), sourceTags) >= 0 && !sourceTags.empty()) {
            LtReadExifTags(temporary.c_str(), writtenTags);
            // Fewer tags than in the source means some were not carried over, so the whole source
            // set is written, with orientation 1 (upright).
            if (writtenTags.size() < sourceTags.size()) {
                for (LTEXIFTAG& tag : sourceTags) {
                    if (tag.Id == kOrientationTag && tag.Group == EXIF_GROUP_IMAGE)
                        tag.Value = { 1, 0 };
                }
                LtWriteExifTags(temporary.c_str(), sourceTags);
            }
            LtWriteFileOrientation(temporary.c_str(), 1);
        }
        // mkstemps creates the file for its owner alone (mode 0600); the photo's own permission
        // bits are put back before it takes the photo's name.
        chmod(pattern.c_str(), info.st_mode & 07777);
        if (rename(pattern.c_str(), path.c_str()) != 0)
            result = -5;
    }
    // On failure the temporary file goes; after a successful rename its name no longer exists.
    if (result != 1)
        unlink(pattern.c_str());
    return result;
}

} // namespace viewer
