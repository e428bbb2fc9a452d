#pragma once

// One item of a transfer job: a file, or a folder with its name-sorted child folders and files.
// Sizes are 64-bit throughout. The state is set by other threads to cancel (3).

#include "wintypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace webdav {

constexpr int32_t kItemCancelled = 3;
constexpr size_t kMaxDestinationChars = 253;
constexpr size_t kMaxNameChars = 200;
constexpr size_t kPathFieldChars = 259;

// Why an item cannot be transferred.
enum TransItemError : int32_t {
    kItemNameTooLong = 1,
    kItemPathTooLong = 2,
    kItemTooLarge = 3,
    kItemSizeQueryFailed = 8,
    kItemUnsafeName = 12,
};

class CTransItem {
public:
    explicit CTransItem(bool folder, CTransItem* parent = nullptr)
        : m_parent(parent)
        , m_folder(folder ? 1 : 0)
    {
    }

    CTransItem* parent() const { return m_parent; }
    bool isFolder() const { return m_folder != 0; }

    void SetFileSize(int64_t size);
    void AddSizeToAncestors(int64_t size);
    void SetBytesDone(int64_t value);
    void SetBytesTotal(int64_t value);
    void IncrementFileCount();
    void AddToParentTotals();
    void SetFlagRecursive(int32_t mode);
    // The transfer manager's bookkeeping (CFileTransMgr): bytes of items that ended without
    // success, summed up the tree; a file's end without success (its sent bytes become failed
    // bytes, counted on every ancestor) or a whole folder's; the conflict choice for the subtree;
    // a failed child marked on the item and its ancestors.
    void SetFailedBytes(int64_t value);
    void MarkCompleted();
    void SetChoice(int32_t value);
    void MarkFailed();
    void MarkPathExpanded();
    void FreeChildren();
    int32_t GetRootState() const;
    int32_t IsTransferable() const;
    // Moves the item's destination and its subtree's from the old base to the new one.
    int32_t RebaseTree(std::u16string_view oldBase, std::u16string_view newBase);

    std::u16string sourcePath;
    std::u16string destinationPath;
    std::u16string shareDescriptor;
    std::atomic<int32_t> state { 0 };
    int32_t itemCount { 0 };
    int64_t size { 0 };
    int64_t bytesDone { 0 };
    int64_t countedTotal { 0 };
    int32_t errorCode { 0 };
    int32_t transferMode { 0 };
    int32_t fileCount { 0 };
    FILETIME lastWrite {};
    int32_t expanded { 0 };
    // Set by the transfer manager and its owner.
    int32_t key { 0 };
    std::u16string originalName;
    int32_t choice { 0 }; // 0 none, 1 cancel all, 2 overwrite, 3 skip, 4 rename
    int32_t succeeded { 0 };
    int32_t completed { 0 };
    int64_t failedBytes { 0 };
    int32_t folderOutcome { 0 }; // 1 running, 2 all done, 3 a child cancelled, 4 a child failed
    int32_t hasFailures { 0 };
    std::vector<std::unique_ptr<CTransItem>> folders;
    std::vector<std::unique_ptr<CTransItem>> files;

private:
    friend class CTransItemTree;
    CTransItem* m_parent;
    int32_t m_folder;
};

// Path helpers of the tree. A path field holds at most 259 characters.
bool BuildTransferPath(std::u16string_view folder, std::u16string_view source, std::u16string& output);
bool BuildLocalFolderPath(std::u16string_view parent, std::u16string_view source, std::u16string& output);
bool IsNameLengthValid(std::u16string_view path);
void EnsureTrailingSlash(std::u16string& path);
void GetParentPath(std::u16string& path, bool keepSeparator);
std::u16string GetLastPathComponent(std::u16string_view path);
bool CreateLocalFolderPath(std::u16string_view path);
bool RebaseDestination(std::u16string_view oldBase, std::u16string& destination, std::u16string_view newBase);
// The file's size (64-bit) and last write time as the drive's wall clock (UTC+9).
bool GetLocalFileTimeAndSize(std::u16string_view path, int64_t& size, FILETIME& lastWrite);

} // namespace webdav
