/*
 * Runs a batch over a list of photos, converting, resizing, renaming or copying each into a
 * destination folder. AddPhoto and AddPhotoFile fill the list, Run checks every target's length
 * before it touches a file, and Convert then handles one photo at a time and yields an outcome for
 * its report. New picture data goes to a temporary file beside the target and is renamed into
 * place only when complete, so a failed write leaves an existing target as it was. Two path
 * tables, of targets written and of photos still waiting, keep the batch from overwriting its own
 * input or output.
 */
#include "suite/batch/CChangeAllWorker.h"

#include "suite/batch/ChangeAllRules.h"
#include "suite/batch/IChangeAllHost.h"

#include "common/files/CZPFileUtil.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/processing/CLTImageProcessor.h"

#include "fileapi.h"
#include "winutf.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace suite {

using namespace common;

using namespace content;

namespace fs = std::filesystem;
using namespace changeall;

namespace {

constexpr UINT kResampleFlag = 4;
constexpr int kApplyOrientation = 1;
// Quality factor for a JPEG that is resized but not converted; on the kit's scale of 255 down to
// 2, this is the best quality.
constexpr int kJpegResaveFactor = 2;
// A FILETIME counts 100-nanosecond units from 1601, time_t seconds from 1970; these two constants
// bridge them.
constexpr int64_t kFileTimeUnitsPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;

// Looks at the link itself, so a symbolic link whose target is gone still counts as existing. A
// path that cannot be examined counts as absent.
bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// One file under two spellings ("a/./b.jpg", a hard link) counts as the same.
bool SameFile(const fs::path& a, const fs::path& b)
{
    // The textual comparison comes first because it also works for a path that does not exist yet,
    // where equivalent() cannot confirm anything.
    if (a.lexically_normal() == b.lexically_normal())
        return true;
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// A hidden temporary file beside the target, reserved by creating it empty.
std::string Key(const std::u16string& path)
{
    // Key of the written and waiting tables. It is worked out from the text alone, so a target
    // needs no file on disk: "a/./b.jpg" and "a/b.jpg" give the same key.
    return fs::path(path).lexically_normal().string();
}

bool ReserveTemporary(const fs::path& target, fs::path& temporary)
{
    // The file must be in the target's own folder, because rename() cannot cross file systems. For
    // "a/b.jpg" the pattern is "a/.b.jpg.XXXXXX"; mkstemp writes the final name into the string,
    // which then becomes the result.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);
    temporary = pattern;
    return true;
}

// Forces the data to disk before the rename, so that a crash cannot leave the target's name on a
// file whose contents were never stored.
bool SyncFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return (::close(fd) == 0) && synced;
}

// Puts a complete temporary file in the target's place: over the target only when replacing
// was agreed, never over a file that appeared meanwhile otherwise. The new file gets the mode
// of the file it replaces, or the usual 0666 & ~umask.
bool CommitTemporary(const fs::path& temporary, const fs::path& target, bool replace)
{
    struct stat old { };
    mode_t mode;
    // mkstemp creates the file with mode 0600, so without this step the target would be readable
    // by its owner only.
    if (replace && ::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can be read only by setting it, hence the change to 0 and straight back. A
        // umask of 022 gives 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool done = ::chmod(temporary.c_str(), mode) == 0 && SyncFile(temporary);
    if (done) {
        // RENAME_NOREPLACE makes the kernel check and rename in one step, so a file created after
        // the caller's own check makes this fail instead of being lost.
        done = replace ? ::rename(temporary.c_str(), target.c_str()) == 0
                       : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
    }
    if (!done)
        ::unlink(temporary.c_str());
    return done;
}

bool CopyInto(const fs::path& source, const fs::path& temporary)
{
    std::error_code error;
    // overwrite_existing is needed because the reserved temporary file already exists, though
    // empty.
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    return fs::file_size(source, error) == fs::file_size(temporary, error) && !error;
}

bool ReadsAsImage(const fs::path& path)
{
    CZPLeadBitmap check;
    int bits = 0, width = 0, height = 0, pages = 0;
    return check.GetFileInfo(path.u16string().c_str(), &bits, &width, &height, &pages) && width > 0 && height > 0;
}

} // namespace

// Turns a FILETIME into a date in the local time zone; all three values are 0 when the conversion
// fails. For example 132223104000000000 units are 13222310400 seconds since 1601, less 11644473600
// gives 1577836800, which is 1 January 2020 in UTC.
void LocalDateOf(FILETIME time, int& year, int& month, int& day)
{
    const int64_t units = (int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const time_t seconds = static_cast<time_t>(units / kFileTimeUnitsPerSecond - kSecondsFrom1601To1970);
    struct tm local { };
    if (!::localtime_r(&seconds, &local)) {
        year = month = day = 0;
        return;
    }
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
}

CChangeAllWorker::CChangeAllWorker() = default;
CChangeAllWorker::~CChangeAllWorker() = default;

int CChangeAllWorker::AddPhoto(IZPContentBase* content)
{
    if (!content)
        return 0;
    WCHAR buffer[1024] {};
    int32_t capacity = 1024;
    LPCWSTR path = content->GetFullPath(buffer, capacity);
    if (!path || !*path)
        return 0;
    return AddPhotoFile(path, content->GetCreationTime(), content);
}

// Returns 1 when the photo was queued, 0 for an empty path. The same path may be added twice; Run
// counts such duplicates.
int CChangeAllWorker::AddPhotoFile(const std::u16string& path, FILETIME created, IZPContentBase* content)
{
    if (path.empty())
        return 0;
    auto item = std::make_unique<ChangeAllItem>();
    // Content paths may join their parts with "\"; the batch works on the file's own path.
    item->path = win32::FromUtf8(win32::NativePath(path));
    LocalDateOf(created, item->year, item->month, item->day);
    item->content = ContentRefPtr<IZPContentBase>(content);
    m_items.push_back(std::move(item));
    return 1;
}

// The folder and name are joined without a separator, so destinationFolder has to end with one.
// Without a format change the new name is used as it stands, so it must carry its own extension.
std::u16string CChangeAllWorker::TargetPath(const ChangeAllItem& item, int name) const
{
    const std::u16string& folder = m_options.destinationFolder;
    if (m_options.formatId != 0) {
        const std::u16string source = name ? folder + item.newName : item.path;
        return ComposeTargetPath(folder, source, m_options.extension);
    }
    return folder + (name ? item.newName : FileNameOf(item.path));
}

// Refuses the whole batch at the first target that is too long, counted in UTF-16 units; a target
// of exactly kChangeAllMaxPath passes.
bool CChangeAllWorker::CheckTargetLength(int name)
{
    for (const auto& item : m_items) {
        if (static_cast<int>(TargetPath(*item, name).size()) > kChangeAllMaxPath) {
            if (m_host)
                m_host->ShowNameTooLong(kChangeAllMaxPath);
            return false;
        }
    }
    return true;
}

int CChangeAllWorker::Run(int size, int name, int /*format: conversion follows the format id*/)
{
    // The host pumps messages between photos; a second "save" arriving then must not start
    // a batch inside this one.
    if (m_running)
        return kRunBusy;
    m_running = true;
    // Reports share their index with m_items, and photos not reached after a cancel keep the
    // default outcome.
    m_reports.assign(m_items.size(), PhotoReport {});
    for (size_t i = 0; i < m_items.size(); ++i)
        m_reports[i].source = m_items[i]->path;
    m_written.clear();
    m_waiting.clear();
    for (const auto& item : m_items)
        ++m_waiting[Key(item->path)];

    if (!CheckTargetLength(name)) {
        m_running = false;
        return kRunRefused;
    }
    const int64_t count = static_cast<int64_t>(m_items.size());
    if (m_host)
        m_host->BeginProgress(count);
    bool cancelled = false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_host && m_host->CancelRequested()) {
            cancelled = true;
            break;
        }
        // The photo leaves the waiting table before its own turn, so its path blocks a target only
        // if it was queued again. A path added twice starts at 2 and stays in the table until its
        // second turn.
        if (--m_waiting[Key(m_items[i]->path)] == 0)
            m_waiting.erase(Key(m_items[i]->path));
        m_reports[i].outcome = Convert(i, size, name, m_reports[i].target);
        if (m_host)
            m_host->SetProgress(static_cast<int64_t>(i) + 1, count);
    }
    if (m_host)
        m_host->EndProgress();
    m_favorites.Close();
    m_running = false;

    // Cancelling takes precedence over failures, and below that write failures hide read failures.
    // Skipped and unchanged photos count as success.
    if (cancelled)
        return kRunCancelled;
    bool readFailed = false, writeFailed = false;
    for (const PhotoReport& report : m_reports) {
        readFailed |= report.outcome == PhotoOutcome::ReadFailed;
        writeFailed |= report.outcome == PhotoOutcome::WriteFailed || report.outcome == PhotoOutcome::BadName
            || report.outcome == PhotoOutcome::Collision || report.outcome == PhotoOutcome::SourceKept;
    }
    return writeFailed ? kRunWriteFailures : readFailed ? kRunReadFailures : kRunDone;
}

// SourceKept is included because its target was written; only moving the source to the recycle bin
// failed.
std::vector<std::u16string> CChangeAllWorker::WrittenTargets() const
{
    std::vector<std::u16string> targets;
    for (const PhotoReport& report : m_reports)
        if (report.outcome == PhotoOutcome::Written || report.outcome == PhotoOutcome::Unchanged
            || report.outcome == PhotoOutcome::SourceKept)
            targets.push_back(report.target);
    return targets;
}

bool CChangeAllWorker::Proceed(const std::u16string& target, bool sameFile)
{
    // Replacing a photo by its own new version is what deleting the source asks for, so there is
    // no question. Otherwise the photo's own file is treated like any existing target.
    if (sameFile && m_options.deleteSource)
        return true;
    if (!Exists(fs::path(target)))
        return true;
    switch (m_options.duplicateMode) {
    // With no host to ask, the answer is no and the photo is skipped.
    case kDuplicateAsk: return m_host && m_host->AskOverwrite(target);
    case kDuplicateSkip: return false;
    default: return true;
    }
}

PhotoOutcome CChangeAllWorker::Convert(size_t index, int size, int name, std::u16string& target)
{
    ChangeAllItem& item = *m_items[index];
    if (name && !IsUsableNewName(item.newName))
        return PhotoOutcome::BadName;
    target = TargetPath(item, name);
    const fs::path source(item.path);
    const fs::path out(target);
    const bool sameFile = SameFile(source, out);

    // Never write over what this batch wrote already, nor over a photo still waiting its turn.
    const std::string key = Key(target);
    // Example: with a.jpg to become b.jpg while b.jpg is still queued, a.jpg ends as a collision,
    // since writing it would destroy b.jpg before it is read.
    if (m_written.count(key) || (!sameFile && m_waiting.count(key)))
        return PhotoOutcome::Collision;

    if (!Proceed(target, sameFile))
        return PhotoOutcome::Skipped;
    // Taken after Proceed has agreed. If the target is absent here, the later renames refuse to
    // replace a file that turns up in between.
    const bool replace = Exists(out);

    const bool convert = m_options.formatId != 0;
    const bool resize = size && item.targetWidth > 0 && item.targetHeight > 0;
    if (!convert && !resize && sameFile)
        return PhotoOutcome::Unchanged;

    // Read before the file moves: a renamed photo keeps its favourite marks.
    FavoriteRecord favourite;
    const bool haveFavourite = m_favorites.Open();
    if (haveFavourite)
        favourite = m_favorites.Get(item.path);

    bool renamed = false;
    if (convert || resize) {
        CZPLeadBitmap bitmap;
        int bits = 0, width = 0, height = 0, pages = 0;
        if (!bitmap.GetFileInfo(item.path.c_str(), &bits, &width, &height, &pages)
            || !bitmap.LoadFile(item.path.c_str(), convert ? kApplyOrientation : 0))
            return PhotoOutcome::ReadFailed;
        if (resize) {
            CLTImageProcessor* processor = bitmap.GetProcessor();
            if (!processor || processor->Resize(item.targetWidth, item.targetHeight, kResampleFlag) != 1)
                return PhotoOutcome::WriteFailed;
        }
        // A plain resize keeps the format and bit depth of the source file.
        const int format = convert ? m_options.formatId : bitmap.GetFileFormat();
        const int depth = convert ? m_options.bitsPerPixel : bits;
        const int quality = convert ? m_options.qualityFactor : (IsJpegFormat(format) ? kJpegResaveFactor : 0);
        fs::path temporary;
        if (!ReserveTemporary(out, temporary))
            return PhotoOutcome::WriteFailed;
        const bool saved = bitmap.SaveFile(temporary.u16string().c_str(), format, depth, quality);
        bitmap.Free();
        // The saved file must open as an image with a real size before it may take the target's
        // place.
        if (!saved || !ReadsAsImage(temporary)) {
            ::unlink(temporary.c_str());
            return PhotoOutcome::WriteFailed;
        }
        if (!CommitTemporary(temporary, out, replace))
            return PhotoOutcome::WriteFailed;
    } else if (name && !size && FolderOf(item.path) == FolderOf(target)) {
        // A new name in the same folder is a rename; the photo itself moves.
        const int moved = replace ? ::rename(source.c_str(), out.c_str())
                                  : ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, out.c_str(), RENAME_NOREPLACE);
        if (moved != 0)
            return PhotoOutcome::WriteFailed;
        // The source path no longer exists after the move, so this flag keeps the recycle step
        // below away from it.
        renamed = true;
    } else {
        fs::path temporary;
        if (!ReserveTemporary(out, temporary))
            return PhotoOutcome::WriteFailed;
        if (!CopyInto(source, temporary)) {
            ::unlink(temporary.c_str());
            return PhotoOutcome::WriteFailed;
        }
        if (!CommitTemporary(temporary, out, replace))
            return PhotoOutcome::WriteFailed;
    }
    // Recorded only after success, so a failed target stays available to a later photo of the
    // batch.
    m_written.insert(key);

    if (haveFavourite) {
        favourite.path = target;
        favourite.missing = false;
        m_favorites.Save(favourite);
    }
    // When source and target are one file, the source path now holds the new picture and must not
    // be deleted.
    if (!renamed && !sameFile && m_options.deleteSource) {
        if (!CZPFileUtil::DeleteToRecycleBin(item.path.c_str()))
            return PhotoOutcome::SourceKept;
    }
    return PhotoOutcome::Written;
}

} // namespace suite
