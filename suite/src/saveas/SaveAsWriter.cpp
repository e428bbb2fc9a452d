/*
 * Saves a batch of photos under new names, formats or folders. CheckNames tests the whole request
 * before anything is written; SaveAll then sends each photo either to SaveCloudPhoto, which saves
 * in place and uploads, or through TargetFolder and MakeTargetPath to SaveOne. Each photo ends as
 * saved, failed or skipped, and one failure does not stop the rest. The set m_written holds the
 * targets of the current run, so that two photos cannot end up in one file.
 */
#include "suite/saveas/SaveAsWriter.h"

#include "suite/db/FavoriteDb.h"
#include "suite/saveas/SaveAsFormats.h"

#include "common/files/CZPFileUtil.h"
#include "common/photo/ExifSummary.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/bitmap/IZPBitmap.h"
#include "winutf.h"

#include <cstdio>
#include <filesystem>

namespace suite {

using namespace common;

using namespace content;

namespace fs = std::filesystem;

namespace saveas {

namespace {

constexpr int kOriginTempSlots = 100;

fs::path Native(const std::u16string& path)
{
    return fs::path(win32::ToUtf8(path));
}

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    // A file directly under the root keeps the separator as its folder: "/a.jpg" gives "/", while
    // "a.jpg" gives an empty string.
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::u16string NameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string StemOf(const std::u16string& path)
{
    std::u16string name = NameOf(path);
    const size_t dot = name.rfind(u'.');
    // Only the last extension goes, so "a.b.png" becomes "a.b"; a name such as ".jpg" is kept
    // whole.
    return dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::u16string ExtensionOf(const std::u16string& path)
{
    std::u16string name = NameOf(path);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos || dot == 0 ? std::u16string() : name.substr(dot);
}

// A prefix stays inside the file name: no separators, no NUL, no control characters.
bool IsGoodPrefix(const std::u16string& prefix)
{
    for (char16_t c : prefix)
        if (IsSeparator(c) || c < 0x20)
            return false;
    return true;
}

// A sub-folder is one or more plain components below the photo's folder.
bool IsGoodSubFolder(const std::u16string& sub)
{
    if (sub.empty() || IsSeparator(sub.front()))
        return false;
    size_t start = 0;
    // The bound includes size() so that the empty part after a trailing separator is visited too;
    // substr accepts that position. For "a/b" start runs 0, 2, 4 and the loop ends.
    while (start <= sub.size()) {
        size_t end = start;
        while (end < sub.size() && !IsSeparator(sub[end]))
            ++end;
        const std::u16string part = sub.substr(start, end - start);
        if (part == u"..")
            return false;
        for (char16_t c : part)
            if (c < 0x20)
                return false;
        start = end + 1;
    }
    return true;
}

// Equal text is settled without touching the disk. Otherwise the file system decides, so two
// spellings or links that reach one file count as the same; an error, such as a target that does
// not exist yet, gives false.
bool SamePath(const std::u16string& a, const std::u16string& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    return fs::equivalent(Native(a), Native(b), ec);
}

} // namespace

// An empty result means that the destination is refused, and CheckNames relies on this. A chosen
// folder has to start with a separator, so relative paths are turned down.
std::u16string TargetFolder(const Request& request, const std::u16string& photo)
{
    switch (request.destination) {
    case Destination::OwnFolder: return FolderOf(photo);
    case Destination::SubFolder:
        if (!IsGoodSubFolder(request.subFolder))
            return {};
        return FolderOf(photo) + u"/" + request.subFolder;
    case Destination::ChosenFolder:
        if (request.chosenFolder.empty() || !IsSeparator(request.chosenFolder.front()))
            return {};
        return request.chosenFolder;
    }
    return {};
}

// Joins folder, optional prefix, stem and the extension of the chosen format: "/out", "x_" and
// "/in/a.png" give "/out/x_a" plus that extension. An index out of range falls back to entry 0,
// which keeps the table access in bounds even if CheckNames was not called first.
std::u16string MakeTargetPath(const std::u16string& folder, const Request& request, const std::u16string& photo)
{
    const int index = request.formatIndex >= 0 && request.formatIndex < kSaveAsFormatCount ? request.formatIndex : 0;
    std::u16string path = folder;
    if (path.empty() || !IsSeparator(path.back()))
        path += u"/";
    if (request.addPrefix)
        path += request.prefix;
    return path + StemOf(photo) + kSaveAsFormats[index].extension;
}

// Reports the first problem found. The format and prefix are shared by the batch and tested once,
// while folder and length depend on each photo, so one photo with a path that is too long rejects
// the whole request.
NameProblem CheckNames(const Request& request)
{
    if (request.formatIndex < 0 || request.formatIndex >= kSaveAsFormatCount)
        return NameProblem::NotWritableFormat;
    if (request.addPrefix && !IsGoodPrefix(request.prefix))
        return NameProblem::BadPrefix;
    for (const auto& photo : request.photos) {
        const std::u16string folder = TargetFolder(request, photo);
        if (folder.empty())
            return request.destination == Destination::SubFolder ? NameProblem::BadSubFolder
                                                                 : NameProblem::BadChosenFolder;
        if (MakeTargetPath(folder, request, photo).size() > kMaxTargetChars)
            return NameProblem::TooLong;
    }
    return NameProblem::None;
}

// Finds a free name beside the source: "a.jpg" gives "a.jpg_origin_temp00.jpg", then 01, up to 99.
// If all the slots are taken the result is empty and the caller keeps no copy.
std::u16string OriginTempName(const std::u16string& source)
{
    std::u16string extension = ExtensionOf(source);
    if (extension.empty())
        extension = u".jpg";
    for (int n = 0; n < kOriginTempSlots; ++n) {
        char number[4];
        std::snprintf(number, sizeof number, "%02d", n);
        std::u16string candidate = source + u"_origin_temp" + win32::FromUtf8(number) + extension;
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as a name in use.
        if (!fs::exists(fs::symlink_status(Native(candidate), ec)))
            return candidate;
    }
    return {};
}

Writer::Writer(Services services)
    : m_services(std::move(services))
{
}

Result Writer::SaveAll(const Request& request)
{
    Result result;
    if (request.photos.empty()) {
        result.code = kNoPhotos;
        return result;
    }
    if (CheckNames(request) != NameProblem::None) {
        result.code = kNoFolder;
        return result;
    }
    // Cleared for each run, so a target from an earlier run is subject only to the duplicate rule.
    m_written.clear();
    // Set for saved and failed photos alike. The final code can therefore be kSaved while
    // result.failed has entries, and kNothingProcessed means that every photo was skipped.
    bool processed = false;
    const int total = int(request.photos.size());
    for (int i = 0; i < total; ++i) {
        const std::u16string& source = request.photos[size_t(i)];
        if (m_services.isCloudPhoto && m_services.isCloudPhoto(source)) {
            // A run of cloud photos alone is a success too.
            switch (SaveCloudPhoto(source, result)) {
            case Outcome::Saved: ++result.cloud; processed = true; break;
            case Outcome::Failed:
                result.failed.push_back(source);
                processed = true;
                break;
            case Outcome::Skipped: ++result.skipped; break;
            }
        } else {
            const std::u16string folder = TargetFolder(request, source);
            std::error_code ec;
            // A missing folder is created on demand; if that fails, only this photo is marked as
            // failed and the loop goes on.
            if (!fs::is_directory(Native(folder), ec) && !CZPFileUtil::CreateDirectoryRecursive(folder.c_str())) {
                result.failed.push_back(source);
                processed = true;
            } else {
                const std::u16string target = MakeTargetPath(folder, request, source);
                switch (SaveOne(request, source, target)) {
                case Outcome::Saved:
                    ++result.saved;
                    result.written.push_back(target);
                    processed = true;
                    break;
                case Outcome::Failed:
                    result.failed.push_back(source);
                    processed = true;
                    break;
                case Outcome::Skipped: ++result.skipped; break;
                }
            }
        }
        // Called after every photo whatever its outcome, so the count always reaches total.
        if (m_services.progress)
            m_services.progress(i + 1, total);
    }
    result.code = processed ? kSaved : kNothingProcessed;
    return result;
}

Writer::Outcome Writer::SaveCloudPhoto(const std::u16string& source, Result& result)
{
    const std::u16string fullSize = m_services.cloudFullSizePath ? m_services.cloudFullSizePath(source) : std::u16string();
    // Without the drive the cache is left alone: what is written there and not uploaded would
    // be taken for the drive's copy.
    if (fullSize.empty() || !m_services.saveSurfaceInPlace || !m_services.uploadCloudPhoto)
        return Outcome::Failed;
    // A photo that is not open has no edits to store, so it is skipped and nothing is uploaded.
    switch (m_services.saveSurfaceInPlace(fullSize)) {
    case InPlace::NotOpen: return Outcome::Skipped;
    case InPlace::Failed: return Outcome::Failed;
    case InPlace::Written: break;
    }
    // Only a file that now holds the edits goes up: the cache's older copy must never replace
    // the drive's.
    if (!m_services.uploadCloudPhoto(fullSize))
        return Outcome::Failed;
    // Recorded only once the upload call has succeeded; a file written but not uploaded is
    // reported as failed.
    result.uploaded.push_back(fullSize);
    return Outcome::Saved;
}

// A target that does not exist needs no permission. For an existing one, Ask without a callback
// counts as a refusal, so nothing is overwritten unasked.
bool Writer::MayWrite(const Request& request, const std::u16string& target)
{
    std::error_code ec;
    if (!fs::exists(Native(target), ec))
        return true;
    switch (request.duplicates) {
    case Duplicates::Overwrite: return true;
    case Duplicates::Skip: return false;
    case Duplicates::Ask: return m_services.askOverwrite && m_services.askOverwrite(target);
    }
    return false;
}

Writer::Outcome Writer::SaveOne(const Request& request, const std::u16string& source, const std::u16string& target)
{
    // Two photos of one run never land on one name (a.jpg and a.png both as a.png): the
    // second is reported instead of replacing the first.
    if (m_written.count(target))
        return Outcome::Failed;
    if (!MayWrite(request, target))
        return Outcome::Skipped;

    const int formatId = FormatIdForName(target);
    if (formatId == 0)
        return Outcome::Failed;

    // Read before the save, because the target may be the source itself and its tags would then be
    // replaced along with the file.
    ExifSummary exif;
    const bool hadExif = exif.Read(source.c_str());

    std::shared_ptr<CZPLeadBitmap> image;
    // An image supplied by the editor carries the edits and is used as it is; a null result leads
    // to loading the source from disk below.
    if (m_services.editedImage)
        image = m_services.editedImage(source);
    int orientation = 1;
    if (!image) {
        // A photo not open in the editor is converted, never copied under a new extension.
        image = std::make_shared<CZPLeadBitmap>();
        orientation = image->GetFileOrientation(source.c_str());
        if (!image->LoadFile(source.c_str(), 1))
            return Outcome::Failed;
    } else {
        orientation = image->GetFileOrientation(source.c_str());
    }

    // The source that is its own target is kept under a temporary name until the new file is
    // whole; the kit's save replaces the target only with a complete file.
    std::u16string kept;
    if (SamePath(source, target)) {
        kept = OriginTempName(source);
        std::error_code ec;
        if (!kept.empty()) {
            // A hard link needs no second copy of the data; copying is the fallback where linking
            // fails. If both fail, kept is emptied so that the later steps do not touch a file
            // that was never made.
            fs::create_hard_link(Native(source), Native(kept), ec);
            if (ec)
                fs::copy_file(Native(source), Native(kept), ec);
            if (ec)
                kept.clear();
        }
    }

    // Format index 0 always asks for 24 bits, and BitsForFormat then adjusts the depth: a GIF
    // requested with 24 is written with 8. Only JPEG uses the requested quality; PNG gets 100,
    // which KitQuality turns into level 9.
    const int bits = BitsForFormat(formatId, request.formatIndex == 0 ? 24 : request.bits);
    const int quality = KitQuality(formatId, formatId == zpformat::kJpeg ? request.quality : 100);
    const bool saved = image->SaveFile(target.c_str(), formatId, bits, quality) != 0;
    if (!saved) {
        // The target was not replaced, so the extra name for the source is simply removed.
        if (!kept.empty()) {
            std::error_code ec;
            fs::remove(Native(kept), ec);
        }
        return Outcome::Failed;
    }
    // Entered only after a successful save, so a failed photo does not block its target for a
    // later one.
    m_written.insert(target);
    if (!kept.empty())
        CZPFileUtil::DeleteToRecycleBin(kept.c_str());

    // The source's favourite record is saved again with the target as its path; its other fields,
    // apart from missing, are carried over as read.
    FavoriteDb favorites;
    FavoriteRecord record = favorites.Get(source);
    record.path = target;
    record.missing = false;
    favorites.Save(record);

    if (hadExif) {
        // The tags go in first, so that the normal orientation written afterwards has the last
        // word. Otherwise a viewer could turn the upright pixels again.
        exif.WriteTags(target.c_str());
        // The pixels were written upright.
        if (orientation != 1)
            exif.WriteNormalOrientation(target.c_str());
    }
    return Outcome::Saved;
}

} // namespace saveas

} // namespace suite
