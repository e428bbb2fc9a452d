/*
 * Each record holds the arguments of one request, and its constructor stamps m_kind, so code that
 * holds only the base type can still tell the requests apart. Records that start with SV derive
 * from StoviaDataObject, the others from PhotoAlbumDataObject. The two setters of
 * RequestStoviaList are defined in Responses.cpp.
 */
#pragma once

// Request records of the photo-album API (kinds 1000-1005) and the cloud drive (3000-3005).

#include "api/framework/DataObject.h"

#include <cstdint>
#include <string>

namespace cloud {

struct SVLoginRequest : StoviaDataObject {
    // Assigned in the body because m_kind is inherited, and an initializer list cannot name a base
    // class's member.
    SVLoginRequest() { m_kind = RequestKind::SVLogin; }
    std::u16string userId;
    std::u16string cookie;
};

struct SVUserInfoRequest : StoviaDataObject {
    SVUserInfoRequest() { m_kind = RequestKind::SVUserInfo; }
    std::u16string userId;
};

struct SVListRequest : StoviaDataObject {
    SVListRequest() { m_kind = RequestKind::SVList; }
    std::u16string folderPath;
};

struct SVPropertyRequest : StoviaDataObject {
    SVPropertyRequest() { m_kind = RequestKind::SVProperty; }
    std::u16string path;
    uint8_t isFolder { 1 }; // 1: the path names a folder and gets a trailing '/'
};

struct SVDiskSpaceRequest : StoviaDataObject {
    SVDiskSpaceRequest() { m_kind = RequestKind::SVDiskSpace; }
    int32_t word { 0 };
};

struct SVCreateFolderRequest : StoviaDataObject {
    SVCreateFolderRequest() { m_kind = RequestKind::SVCreateFolder; }
    std::u16string folderPath;
};

// Takes no arguments: the kind alone makes up the request.
struct RequestDataConfigInfo : PhotoAlbumDataObject {
    RequestDataConfigInfo() { m_kind = RequestKind::DataConfigInfo; }
};

struct RequestStoviaList : PhotoAlbumDataObject {
    RequestStoviaList() { m_kind = RequestKind::StoviaList; }
    std::u16string folderPath;
    int32_t startIndex { 0 };
    int32_t displayCount { 10000 };
    // A fresh record has "N", but SetSort falls back to "U", so SetSort(7) is not the same as
    // leaving the field alone.
    std::u16string sort { u"N" };
    // Here the default and the fallback of SetOrder agree.
    std::u16string order { u"D" };

    // 0 "E", 1 "U", 2 "N", anything else "U".
    void SetSort(int sortIndex);
    // 1 "A", anything else "D".
    void SetOrder(int orderIndex);
};

struct RequestPathExist : PhotoAlbumDataObject {
    RequestPathExist() { m_kind = RequestKind::PathExist; }
    std::u16string path;
};

struct RequestImageIdToStoviaPath : PhotoAlbumDataObject {
    RequestImageIdToStoviaPath() { m_kind = RequestKind::ImageIdToStoviaPath; }
    // Text, although the reply is expected to carry the id as a number.
    std::u16string imageId;
};

struct RequestEventPossible : PhotoAlbumDataObject {
    RequestEventPossible() { m_kind = RequestKind::EventPossible; }
};

struct RequestMultiEditImageList : PhotoAlbumDataObject {
    RequestMultiEditImageList() { m_kind = RequestKind::MultiEditImageList; }
    std::u16string userId;
    std::u16string editId;
};

} // namespace cloud
