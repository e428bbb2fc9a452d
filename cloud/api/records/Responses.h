#pragma once

// Reply records. The photo-album replies read themselves from the "resultvalue" of a JSON
// reply: Read answers false only when the value is neither an object nor null; a key of the
// wrong type throws the JSON library's error, which the album client turns into a failure.

#include "api/framework/DataObject.h"
#include "api/records/AlbumRecords.h"
#include "api/records/StoviaItemInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace cloud {

struct SVLoginResponse : StoviaDataObject {
    uint8_t success { 0 };
};

struct SVUserInfoResponse : StoviaDataObject {
    SVUserInfoResponse() { m_kind = RequestKind::SVUserInfo; }
    bool isRegistered { true };
    std::u16string registeredUserId;
};

struct SVListResponse : StoviaDataObject {
    SVListResponse() { m_kind = RequestKind::SVList; }
    std::vector<StoviaItemInfo> items;
    std::map<std::u16string, StoviaItemInfo> index;

    void RebuildIndexByPath();
    void RebuildIndexByName();
};

struct SVPropertyResponse : StoviaDataObject {
    StoviaItemInfo item;
};

// The drive's answer on its space, in bytes.
struct DiskSpaceInfo {
    int32_t resultCode { 0 };
    std::u16string message;
    int64_t totalSpace { 0 };
    int64_t usedSpace { 0 };
    int64_t unusedSpace { 0 };
    int64_t fileMaxSize { 0 };
    int64_t expandableSpace { 0 };
};

struct SVDiskSpaceResponse : StoviaDataObject {
    SVDiskSpaceResponse() { m_kind = RequestKind::SVDiskSpace; }
    DiskSpaceInfo space;
};

struct SVCreateFolderResponse : StoviaDataObject {
    SVCreateFolderResponse() { m_kind = RequestKind::SVCreateFolder; }
};

struct ResponseDataConfigInfo : PhotoAlbumDataObject {
    ResponseDataConfigInfo() { m_kind = RequestKind::DataConfigInfo; }
    PAUserData userData;
    bool Read(const Json::Value& server);
};

struct ResponseStoviaList : PhotoAlbumDataObject {
    ResponseStoviaList() { m_kind = RequestKind::StoviaList; }
    std::u16string folderPath;
    int32_t totalCount { 0 };
    std::vector<std::unique_ptr<PAFolderInfo>> folders;
    std::map<std::u16string, PAFolderInfo*> folderIndex;
    std::vector<std::unique_ptr<PAFileInfo>> files;
    std::map<std::u16string, PAFileInfo*> fileIndex;

    bool Read(const Json::Value& value);
    const PAFolderInfo* FindFolder(const std::u16string& folderPath) const;
    const PAFileInfo* FindFile(const std::u16string& folderPath, const std::u16string& fileName) const;
    // The folder path with '/' appended when it is empty or lacks one.
    static std::u16string FolderPrefix(const std::u16string& folderPath);
};

struct ResponsePathExist : PhotoAlbumDataObject {
    ResponsePathExist() { m_kind = RequestKind::PathExist; }
    std::u16string path;
    uint8_t exists { 0 };
    bool Read(const Json::Value& value);
};

struct ResponseImageIdToStoviaPath : PhotoAlbumDataObject {
    std::vector<PAImageIdToStoviaPath> entries;
    bool Read(const Json::Value& value);
};

struct ResponseEventPossible : PhotoAlbumDataObject {
    uint8_t possible { 0 };
    bool Read(const Json::Value& value);
};

struct ResponseMultiEditImageList : PhotoAlbumDataObject {
    std::u16string userId;
    std::vector<std::unique_ptr<PAEditImage>> images;
    std::map<std::u16string, PAEditImage*> imageIndex;
    bool Read(const Json::Value& value);
};

} // namespace cloud
