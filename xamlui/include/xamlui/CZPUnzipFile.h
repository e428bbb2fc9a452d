#pragma once

// Reads a zip archive held in an IZPZipData: stored and deflated entries, one current entry
// that is moved, opened and read, with integer result codes. Every offset and size taken
// from the archive is checked against the data before it is used.

#include "xamlui/IZPZipData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace XamlUi {

// The central-directory header of the current entry after its signature, as stored.
#pragma pack(push, 1)
struct ZipEntryInfo {
    uint16_t versionMadeBy;
    uint16_t versionNeeded;
    uint16_t flags;
    uint16_t compressionMethod;
    uint16_t modificationTime;
    uint16_t modificationDate;
    uint32_t crc32;
    uint32_t compressedSize;
    uint32_t uncompressedSize;
    uint16_t fileNameLength;
    uint16_t extraFieldLength;
    uint16_t commentLength;
    uint16_t diskNumberStart;
    uint16_t internalAttributes;
    uint32_t externalAttributes;
};
#pragma pack(pop)
static_assert(sizeof(ZipEntryInfo) == 38);

// A folder of the archive's directory tree.
class ZipDirectoryNode {
public:
    static constexpr size_t kNameCapacity = 512;
    explicit ZipDirectoryNode(const char* name = "");

    const char* GetName() const { return m_name; }
    void SetName(const char* name);
    ZipDirectoryNode* GetParent() const { return m_parent; }
    void SetParent(ZipDirectoryNode* parent) { m_parent = parent; }
    // Null for an index outside the children.
    ZipDirectoryNode* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    // Appends a child named `name` (cut to 511 bytes), without children or parent. 1.
    int AddChild(const char* name);

private:
    char m_name[kNameCapacity] {};
    std::vector<std::unique_ptr<ZipDirectoryNode>> m_children;
    ZipDirectoryNode* m_parent { nullptr };
};

class CZPUnzipFile {
public:
    // Result codes.
    static constexpr int kOk = 1;
    static constexpr int kEndOfList = 0;
    static constexpr int kNotFound = -1;
    static constexpr int kBadLocalHeader = -100;
    static constexpr int kBadMethod = -200;
    static constexpr int kBadCrc = -300;
    static constexpr int kBadCompressedSize = -400;
    static constexpr int kBadUncompressedSize = -500;
    static constexpr int kBadName = -600;
    static constexpr int kNoCurrentEntry = -700;
    static constexpr int kBadBuffer = -800;
    static constexpr int kNotOpen = -900;
    static constexpr int kNoSource = -1000;

    // Entries larger than this are refused when opened, whatever their headers say.
    static constexpr uint64_t kMaxEntrySize = 256ull << 20;

    CZPUnzipFile();
    virtual ~CZPUnzipFile();
    CZPUnzipFile(const CZPUnzipFile&) = delete;
    CZPUnzipFile& operator=(const CZPUnzipFile&) = delete;

    // Takes the source over (a previous one is closed first) and reads its directory. False
    // when the data hold no readable zip directory (the reader then has no current entry).
    bool Open(std::unique_ptr<IZPZipData> source, bool useNameCache);
    void Close();
    bool HasSource() const { return m_source != nullptr; }
    bool IsZip() const { return m_isZip; }
    int GetEntryCount() const { return m_entryCount; }

    int GoToFirstFile();
    int GoToNextFile();
    // 1 found, -1 not found, -600 name of 512 bytes or more, -700, -1000. A look-up that
    // ignores case gives the same entry whatever was looked up before.
    int LocateFile(const char* name, int caseSensitive);
    int GetCurrentFileInfo(ZipEntryInfo* info);
    // The stored name of the current entry (empty without one).
    std::string GetCurrentFileName();
    // 1, or -100/-200/-300/-400/-500/-600 for a local header that is damaged, disagrees with
    // the central one, is encrypted, or whose data lie outside the archive or exceed
    // kMaxEntrySize; zlib's code when inflate cannot start.
    int OpenCurrentFile();
    // Uncompressed bytes delivered (fewer than asked at the end of the entry or where damaged
    // data stop the stream), or a negative code: ours, or zlib's when nothing came out.
    int ReadCurrentFile(void* buffer, unsigned count);
    // 1, -100 (none open), -300 (every byte was read and the CRC-32 differs). Callers that need
    // the whole entry also compare the count they read with the uncompressed size.
    int CloseCurrentFile();

    // The byte source's operations at its current position; false/short at the end.
    bool ReadByte(uint32_t& out);
    bool ReadUInt16(uint32_t& out);
    bool ReadUInt32(uint32_t& out);
    int Read(void* destination, int count);

    // byte-exact when caseSensitive, else ASCII letters ignoring case; -1, 0 or 1.
    static int CompareNames(const char* first, const char* second, int caseSensitive);

    static ZipDirectoryNode* FindChild(ZipDirectoryNode* node, const char* name);
    static void AddPath(ZipDirectoryNode* node, const char* path);
    int BuildDirectoryTree(ZipDirectoryNode* root);

private:
    struct ReadState;
    struct CachedPosition {
        int index;
        uint64_t directoryPosition;
    };

    bool FindEndRecord(uint64_t& position);
    bool ReadDirectoryEntry();
    bool Readable(uint64_t position, uint64_t length) const;
    int ScanForName(const char* name, int caseSensitive);
    int CachedSearch(const char* name, int caseSensitive);
    void Remember(const std::string& name);
    bool RestoreEntry(const CachedPosition& position);

    int m_entryCount { 0 };
    int m_commentLength { 0 };
    uint64_t m_bytesBefore { 0 };
    int m_currentIndex { 0 };
    uint64_t m_directoryPosition { 0 };
    uint64_t m_endRecordPosition { 0 };
    uint64_t m_directorySize { 0 };
    uint64_t m_directoryOffset { 0 };
    bool m_currentValid { false };
    ZipEntryInfo m_info {};
    uint64_t m_localHeaderOffset { 0 };
    std::unique_ptr<ReadState> m_read;
    std::unique_ptr<IZPZipData> m_source;
    bool m_isZip { false };

    // Every name scanned so far, by its exact bytes and by its ASCII-folded bytes; the first
    // entry of a name is kept, which is the one a full scan finds.
    std::map<std::string, CachedPosition> m_exactNames;
    std::map<std::string, CachedPosition> m_foldedNames;
    int m_scannedUpTo { -1 };
    CachedPosition m_lastScanned { -1, 0 };
    bool m_useNameCache { false };
};

} // namespace XamlUi
