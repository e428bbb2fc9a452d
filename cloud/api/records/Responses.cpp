/*
 * Turns JSON values into reply records, and also holds the setters of RequestStoviaList. Each Read
 * checks the shape of its value and copies the keys through small typed readers; when the reader
 * of a list entry answers false, that entry is skipped and the reply still succeeds. Listings own
 * their records in a vector and index them by raw pointer, so an index is valid only as long as
 * its vector. Read does not clear earlier list entries, so a listing needs a fresh record. Errors
 * thrown by the JSON library pass through and leave the record partly filled.
 */
#include "api/records/Responses.h"

#include "api/records/Requests.h"

#include "winutf.h"

#include <json/json.h>

namespace cloud {

namespace {

// Null is let through because isMember answers false on it, so every key counts as missing. On a
// string, number or array isMember would raise the library's type error instead.
bool IsObjectOrNull(const Json::Value& value)
{
    return value.isObject() || value.isNull();
}

void ReadText(const Json::Value& object, const char* key, std::string& field)
{
    // A missing key leaves the field as it was, but a key holding null empties it. Numbers and
    // booleans become text; an array or object throws.
    if (object.isMember(key))
        field = object[key].asString();
}

void ReadWide(const Json::Value& object, const char* key, std::u16string& field)
{
    if (object.isMember(key))
        field = win32::FromUtf8(object[key].asString());
}

void ReadInt(const Json::Value& object, const char* key, int32_t& field)
{
    // Null gives 0; text, or a number outside the int32 range, throws.
    if (object.isMember(key))
        field = object[key].asInt();
}

void ReadInt64(const Json::Value& object, const char* key, int64_t& field)
{
    if (object.isMember(key))
        field = object[key].asInt64();
}

// "Y" exactly gives 1; anything else, or no key, 0.
uint8_t ReadYesNo(const Json::Value& object, const char* key)
{
    // Unlike the readers above, this returns a value, so a missing key resets the caller's field
    // to 0.
    if (!object.isMember(key))
        return 0;
    return object[key].asString() == "Y" ? 1 : 0;
}

bool ReadLimits(const Json::Value& value, PALimitation& limits)
{
    if (!IsObjectOrNull(value))
        return false;
    ReadWide(value, "tag", limits.tag);
    ReadWide(value, "tagNameLength", limits.tagNameLength);
    ReadWide(value, "albumSend", limits.albumSend);
    ReadWide(value, "attachSend", limits.attachSend);
    ReadWide(value, "maxDisplayCount", limits.maxDisplayCount);
    ReadInt(value, "emailPubLimit", limits.emailPubLimit);
    ReadInt(value, "rotateSizeLimit", limits.rotateSizeLimit);
    return true;
}

bool ReadFolder(const Json::Value& value, PAFolderInfo& folder)
{
    if (!IsObjectOrNull(value))
        return false;
    ReadText(value, "catalogType", folder.catalogType);
    // Tested before the other keys are read, so an entry without a catalogType is refused here and
    // left to ReadFile.
    if (folder.catalogType != "folder")
        return false;
    ReadWide(value, "folderPath", folder.folderPath);
    ReadInt(value, "imageCount", folder.imageCount);
    ReadText(value, "shareType", folder.shareType);
    ReadWide(value, "shareRootFolder", folder.shareRootFolder);
    ReadText(value, "urlShareType", folder.urlShareType);
    ReadWide(value, "albumName", folder.albumName);
    ReadInt(value, "folderCount", folder.folderCount);
    ReadText(value, "coverFileId", folder.coverFileId);
    ReadText(value, "coverId", folder.coverId);
    ReadText(value, "protect", folder.protect);
    ReadInt(value, "idcNo", folder.idcNo);
    ReadInt(value, "shareNo", folder.shareNo);
    return true;
}

bool ReadFile(const Json::Value& value, PAFileInfo& file)
{
    if (!IsObjectOrNull(value))
        return false;
    std::string catalogType;
    ReadText(value, "catalogType", catalogType);
    // The exact opposite of the test in ReadFolder, so an object entry passes one of the two
    // readers and never both. A null entry has no catalogType and passes as a file with default
    // fields.
    if (catalogType == "folder")
        return false;
    ReadText(value, "fileId", file.fileId);
    ReadText(value, "workYN", file.workYN);
    ReadWide(value, "fileName", file.fileName);
    ReadInt(value, "viewWidth", file.viewWidth);
    ReadInt(value, "viewHeight", file.viewHeight);
    ReadText(value, "ownerId", file.ownerId);
    ReadInt(value, "ownerIdx", file.ownerIdx);
    ReadWide(value, "uploadDate", file.uploadDate);
    ReadWide(value, "photoDate", file.photoDate);
    ReadText(value, "noCache", file.noCache);
    ReadText(value, "protect", file.protect);
    // Needs fileId to be read first. "12:34" gives "12"; without a ':' find returns npos and the
    // whole id is kept.
    file.fileKey = file.fileId.substr(0, file.fileId.find(':'));
    return true;
}

bool ReadImageIdEntry(const Json::Value& value, PAImageIdToStoviaPath& entry)
{
    if (!IsObjectOrNull(value))
        return false;
    ReadInt64(value, "fileSize", entry.fileSize);
    if (value.isMember("imageId")) {
        const Json::Value& id = value["imageId"];
        // Ids above the int64 maximum fit only the unsigned read. A negative id takes the signed
        // one and wraps, so -1 becomes 18446744073709551615; an id sent as text throws.
        const uint64_t number = id.isUInt64() ? id.asUInt64() : static_cast<uint64_t>(id.asInt64());
        if (number != 0)
            entry.imageId = win32::FromUtf8(std::to_string(number));
    }
    ReadWide(value, "path", entry.path);
    return true;
}

bool ReadEditImage(const Json::Value& value, PAEditImage& image)
{
    if (!IsObjectOrNull(value))
        return false;
    ReadInt64(value, "fileSize", image.fileSize);
    ReadWide(value, "imageId", image.imageId);
    ReadWide(value, "path", image.path);
    ReadWide(value, "modifyDate", image.modifyDate);
    return true;
}

} // namespace

void RequestStoviaList::SetSort(int sortIndex)
{
    switch (sortIndex) {
    case 0: sort = u"E"; break;
    case 2: sort = u"N"; break;
    default: sort = u"U"; break;
    }
}

void RequestStoviaList::SetOrder(int orderIndex)
{
    order = orderIndex == 1 ? u"A" : u"D";
}

void SVListResponse::RebuildIndexByPath()
{
    // The index holds copies, so it must be rebuilt after items change. Of items with the same
    // path, the last one wins.
    index.clear();
    for (const StoviaItemInfo& item : items)
        index[item.path] = item;
}

void SVListResponse::RebuildIndexByName()
{
    // Fills the same map as RebuildIndexByPath, so the keys are names or paths depending on which
    // ran last. Items of the same name in different folders collapse into one.
    index.clear();
    for (const StoviaItemInfo& item : items)
        index[item.name] = item;
}

bool ResponseDataConfigInfo::Read(const Json::Value& server)
{
    if (!IsObjectOrNull(server))
        return false;
    ReadText(server, "userid", userData.userid);
    ReadInt(server, "useridx", userData.useridx);
    ReadWide(server, "nickname", userData.nickname);
    ReadText(server, "setidc", userData.setidc);
    ReadText(server, "cmsdomain", userData.cmsdomain);
    ReadText(server, "apidomain", userData.apidomain);
    ReadText(server, "reguserid", userData.reguserid);
    ReadText(server, "thumbdomain", userData.thumbdomain);
    // Without a "limit" key ReadLimits gets a string, refuses it and leaves the defaults. Its
    // answer is ignored, so a limit of the wrong shape does not fail the reply.
    ReadLimits(server.isMember("limit") ? server["limit"] : Json::Value(""), userData.limits);
    return true;
}

std::u16string ResponseStoviaList::FolderPrefix(const std::u16string& folderPath)
{
    std::u16string prefix = folderPath;
    if (prefix.empty() || prefix.back() != u'/')
        prefix += u'/';
    return prefix;
}

bool ResponseStoviaList::Read(const Json::Value& value)
{
    if (!IsObjectOrNull(value))
        return false;
    ReadWide(value, "folderPath", folderPath);
    ReadInt(value, "totalCount", totalCount);
    // Must follow the reading of folderPath. With folder "/a", the file "b.jpg" is indexed as
    // "/a/b.jpg".
    const std::u16string prefix = FolderPrefix(folderPath);
    const Json::Value& list = value.isMember("list") ? value["list"] : Json::Value::null;
    // A list that is missing or not an array counts as an empty listing, not as a failure.
    if (!list.isArray())
        return true;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        auto folder = std::make_unique<PAFolderInfo>();
        if (ReadFolder(list[i], *folder)) {
            // The raw pointer is taken before the move and stays valid, since moving a unique_ptr,
            // or growing the vector, does not move the record itself. A repeated path stays in
            // folders twice, but the index finds the last.
            folderIndex[folder->folderPath] = folder.get();
            folders.push_back(std::move(folder));
        }
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        auto file = std::make_unique<PAFileInfo>();
        if (ReadFile(list[i], *file)) {
            fileIndex[prefix + file->fileName] = file.get();
            files.push_back(std::move(file));
        }
    }
    return true;
}

const PAFolderInfo* ResponseStoviaList::FindFolder(const std::u16string& path) const
{
    // Exact match, with no '/' added or removed; the record keeps ownership of the result.
    auto it = folderIndex.find(path);
    return it == folderIndex.end() ? nullptr : it->second;
}

const PAFileInfo* ResponseStoviaList::FindFile(const std::u16string& path, const std::u16string& fileName) const
{
    // Builds the key the way Read does, so "/a" and "/a/" find the same file.
    auto it = fileIndex.find(FolderPrefix(path) + fileName);
    return it == fileIndex.end() ? nullptr : it->second;
}

bool ResponsePathExist::Read(const Json::Value& value)
{
    if (!IsObjectOrNull(value))
        return false;
    ReadWide(value, "path", path);
    exists = ReadYesNo(value, "existsYN");
    return true;
}

bool ResponseImageIdToStoviaPath::Read(const Json::Value& value)
{
    // Here the value itself is the list; anything else gives success with no entries.
    if (!value.isArray())
        return true;
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        PAImageIdToStoviaPath entry;
        if (ReadImageIdEntry(value[i], entry))
            entries.push_back(entry);
    }
    return true;
}

bool ResponseEventPossible::Read(const Json::Value& value)
{
    if (!IsObjectOrNull(value))
        return false;
    possible = ReadYesNo(value, "entryPossibleYN");
    return true;
}

bool ResponseMultiEditImageList::Read(const Json::Value& value)
{
    if (!IsObjectOrNull(value))
        return false;
    ReadWide(value, "userId", userId);
    const Json::Value& list = value.isMember("imageList") ? value["imageList"] : Json::Value::null;
    if (!list.isArray())
        return true;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        auto image = std::make_unique<PAEditImage>();
        if (ReadEditImage(list[i], *image)) {
            // The index shows the last image of a repeated id, while images keeps them all in
            // reply order.
            imageIndex[image->imageId] = image.get();
            images.push_back(std::move(image));
        }
    }
    return true;
}

} // namespace cloud
