/*
 * Turns the listed edit entries into a content folder of photo objects, with their states, paths
 * and cloud flags in parallel vectors. GatherEditFolder drives the work: it skips entries whose
 * file is gone or that cannot be turned into a photo, and builds the rest under a parent folder
 * shared per directory. It needs the edit folder to exist on disk, which EnsureEditFolder takes
 * care of; without it the result comes back unfilled.
 */
#include "lists/edit/EditFolderContents.h"

#include "lists/basket/BasketRules.h"

#include "common/files/AppFolders.h"
#include "common/text/AppText.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPContentBase.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "content/folders/PidlUtil.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>

using namespace common;

using namespace content;

namespace editorlists {

namespace {

std::string Utf8(const std::u16string& text)
{
    return EncodeUtf8(text);
}

// The photos of the set point at the folder of their directory without a reference, and the
// loader's thread may still hold a photo of a set the list has dropped: those folders are kept
// for the process (one empty folder object per directory ever listed).
CZPFolder* KeptParentFolder(ContentManager& contents, const std::u16string& directory)
{
    // The lock covers both the lookup and the creation, so two threads asking for the same
    // directory get one folder. A creation that failed leaves its slot empty and is tried again on
    // the next call.
    static std::mutex lock;
    static std::map<std::u16string, ContentRefPtr<CZPFolder>> kept;
    std::lock_guard guard(lock);
    ContentRefPtr<CZPFolder>& folder = kept[directory];
    if (!folder)
        folder = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(directory.c_str()));
    return folder.Get();
}

// Ids run 0, 1, 2 across the whole process, not per gathered folder; one given to a photo that
// AddContent refuses is not reused.
int32_t NextContentId()
{
    static std::atomic<int32_t> next { 0 };
    return next++;
}

// Directories and other non-regular files count as missing; a symbolic link counts by its target.
bool FileExists(const std::u16string& path)
{
    struct stat st {};
    return ::stat(Utf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::u16string EditFolderPath()
{
    const std::u16string base = GetUserDataFolder();
    if (base.empty())
        return {};
    // Adds the slash only when it is missing, so "/data/u" and "/data/u/" both give
    // "/data/u/EditFolder".
    return base + (base.back() == u'/' ? u"" : u"/") + u"EditFolder";
}

void EnsureEditFolder()
{
    std::error_code error;
    const std::u16string folder = EditFolderPath();
    // The overload with an error code reports a failed creation there instead of throwing.
    if (!folder.empty())
        std::filesystem::create_directories(Utf8(folder), error);
}

void LoadImageInfo(CZPPhotoContent* photo, const std::u16string& path)
{
    // A width of 1 or more means the size is already known, which saves opening the file again. If
    // the file cannot be read the photo keeps its unset size and stays listed.
    if (!photo || photo->GetImageWidth() >= 1)
        return;
    int bits = 0, width = 0, height = 0, pages = 0;
    CZPLeadBitmap reader;
    if (!reader.GetFileInfo(path.c_str(), &bits, &width, &height, &pages))
        return;
    int32_t w = width, h = height, b = bits, p = pages;
    photo->SetImageInfo(w, h, b, p);
}

EditFolderContents GatherEditFolder(const std::vector<EditEntry>& listed)
{
    EditFolderContents gathered;
    const std::u16string folderPath = EditFolderPath();
    if (folderPath.empty() || !std::filesystem::is_directory(Utf8(folderPath)))
        return gathered;
    ContentManager contents;
    auto folder = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(folderPath.c_str()));
    if (!folder)
        return gathered;
    for (const EditEntry& entry : listed) {
        if (!FileExists(entry.path))
            continue;
        LPITEMIDLIST item = nullptr;
        if (FAILED(PidlFromPath(entry.path.c_str(), &item)) || !item)
            continue;
        // Splits at the last slash of either kind: "/a/b/c.jpg" gives "/a/b" and "c.jpg", while a
        // bare "c.jpg" gives an empty directory and the whole name.
        const size_t slash = entry.path.find_last_of(u"/\\");
        const std::u16string directory = slash == std::u16string::npos ? std::u16string() : entry.path.substr(0, slash);
        const std::u16string name = slash == std::u16string::npos ? entry.path : entry.path.substr(slash + 1);
        CZPFolder* parent = KeptParentFolder(contents, directory);
        // The last item is cloned before the full id list is freed, since it is looked up inside
        // that list.
        LPITEMIDLIST last = PidlClone(PidlFindLast(item));
        PidlFree(item);
        if (!parent || !last) {
            PidlFree(last);
            continue;
        }
        int32_t id = NextContentId();
        auto* content = new CZPSearchPhotoContent(id, last, parent, directory.c_str(), name.c_str());
        PidlFree(last);
        LoadImageInfo(content, entry.path);
        int32_t notify = 1;
        if (!folder->AddContent(content, notify)) {
            content->Release();
            continue;
        }
        // Filled only after the folder took the photo, so the same index in all three vectors
        // means the same photo, in the order of `listed` with skipped entries closed up.
        gathered.states.push_back(entry.state);
        gathered.paths.push_back(entry.path);
        gathered.cloud.push_back(IsInCloudDriveCache(entry.path));
    }
    // Reached even when every entry was skipped, so the caller then gets an empty folder marked
    // loaded, unlike the early returns above, which set no folder.
    folder->SetLoaded(1);
    gathered.folder = folder;
    return gathered;
}

} // namespace editorlists
