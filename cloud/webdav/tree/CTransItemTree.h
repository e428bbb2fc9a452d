#pragma once

// The items of one transfer job, checked before any byte moves: names and path lengths, the
// per-file size limit and the drive's quota. Download items are placed in the local mirror
// only under names that cannot leave it.

#include "webdav/tree/CTransItem.h"
#include "webdav/tree/DriveMirror.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace webdav {

class CSockMgr;

// Codes of the add operations.
enum TransAddCode : int32_t {
    kAddOk = 0,
    kAddNameTooLong = 1,
    kAddPathTooLong = 2,
    kAddTooLarge = 3,
    kAddQuotaExceeded = 4,
    kAddMissing = 6,
    kAddNotFound = 7,
    kAddNoListing = 8,
    kAddNoParent = 9,
    kAddFilteredOut = 10,
    kAddUnsafeName = 12,
};

class CTransItemTree {
public:
    static constexpr int64_t kDefaultQuotaTotal = 5368709120LL;
    static constexpr int64_t kDefaultLargestFile = 209715200LL;
    // A drive walk ends (code 8) past these: listings that lead ever deeper or grow without end
    // must not keep it going.
    static constexpr int kMaxWalkDepth = 64;
    static constexpr size_t kMaxWalkFolders = 20000;
    static constexpr size_t kMaxWalkItems = 200000;

    explicit CTransItemTree(CSockMgr* manager);
    ~CTransItemTree();

    CTransItem* root() const { return m_root.get(); }
    const std::vector<std::unique_ptr<CTransItem>>& failedItems() const { return m_failed; }
    int32_t HasFailedItems() const { return m_failed.empty() ? 0 : 1; }
    void SetCounters(int64_t counter1, int64_t counter2);
    int32_t GetDiskSpace();
    void SetExtensionFilter(std::u16string_view list);
    int32_t IsExtensionAccepted(std::u16string_view path) const;
    // The root's children, folders then files, without a parent; the caller owns them now.
    std::vector<std::unique_ptr<CTransItem>> DetachRootChildren();
    CTransItem* FindChildFolder(CTransItem* parent, std::u16string_view name) const;
    CTransItem* AddRootFolder(std::u16string_view a, std::u16string_view b);

    // Iterators over one item's lists (the root's when no start item is given); each keeps
    // its position in the tree.
    CTransItem* FirstFile(CTransItem* start = nullptr);
    CTransItem* NextFile();
    CTransItem* FirstFolder(CTransItem* start = nullptr);
    CTransItem* NextFolder();
    // Folders first, then files.
    CTransItem* FirstChild(CTransItem* start = nullptr);
    CTransItem* NextChild();

    int32_t AddLocalPath(std::u16string_view localPath, std::u16string_view destinationFolder,
        const std::u16string* shareDescriptor, CTransItem* parent);
    int32_t AddLocalFile(std::u16string_view localPath, std::u16string_view destinationFolder,
        const std::u16string* shareDescriptor, CTransItem* parent);
    int32_t AddLocalFolderItem(
        CTransItem* parent, std::u16string_view localPath, std::u16string_view destinationFolder);
    int32_t AddLocalFolder(std::u16string_view folderPath, std::u16string_view destinationFolder, CTransItem* folder);
    void InsertItemWithSort(bool file, std::unique_ptr<CTransItem> item);

    // The root's local folder becomes the mirror that every download destination must stay in.
    int32_t AddDownPath(
        CTransItem* parent, std::u16string_view drivePath, std::u16string_view localFolder, bool file, int64_t size);
    int32_t AddDownFile(std::u16string_view drivePath, CTransItem* parent, bool querySize, int64_t size);
    int32_t AddDownFolder(std::u16string_view drivePath, CTransItem* parent, bool list);
    int32_t InsertDownSubDirItem(CTransItem* folder);
    // Only direct children of the listed folder are taken; any other entry goes to the failed
    // list (error 12). A file of unknown size has its size asked.
    int32_t AddDownItemFromList(std::u16string_view href, int64_t size, bool file, CTransItem* parent);
    // True once a walk ran into its limits.
    bool WalkStopped() const { return m_walkStopped; }

    int64_t quotaTotal { kDefaultQuotaTotal };
    int64_t quotaUsed { 0 };
    int64_t largestFile { kDefaultLargestFile };
    int64_t counter1 { 0 };
    int64_t counter2 { 0 };
    int64_t bytesAdded { 0 };

private:
    int32_t Fail(std::unique_ptr<CTransItem> item, int32_t error);
    int32_t WalkDownFolder(CTransItem* folder, int depth);
    // The local destination of a drive item under a local folder, checked against the mirror.
    bool DownDestination(
        std::u16string_view parentFolder, std::u16string_view drivePath, bool folder, std::u16string& out) const;

    struct Cursor {
        CTransItem* parent { nullptr };
        size_t index { 0 };
    };
    static CTransItem* At(const std::vector<std::unique_ptr<CTransItem>>& list, size_t index);
    CTransItem* ChildAt(const Cursor& cursor) const;

    Cursor m_fileCursor;
    Cursor m_folderCursor;
    Cursor m_childCursor;
    CSockMgr* m_manager;
    std::unique_ptr<CTransItem> m_root;
    std::vector<std::unique_ptr<CTransItem>> m_failed;
    std::map<std::u16string, int32_t> m_extensions;
    std::optional<DriveMirror> m_mirror;
    std::set<std::u16string> m_walkedFolders;
    size_t m_listedItems { 0 };
    bool m_walkStopped { false };
};

} // namespace webdav
