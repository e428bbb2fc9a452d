#pragma once

// The photo-album side of the communicator: request kinds 1000-1005 as form-encoded HTTP
// exchanges with the album API (kind 1005 through the API gateway, signed), each reply a JSON
// envelope {"resultcode", "resultvalue"}. Every failure reaches the caller as {-1, 0, ""};
// the server's code stays here as the last result code.

#include "api/framework/DataObject.h"
#include "api/records/AlbumRecords.h"

#include <Poco/Net/NameValueCollection.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace Json {
class Value;
}

namespace cloud {

class CPocoHttp;
struct RequestStoviaList;
struct ResponseStoviaList;
struct RequestPathExist;
struct ResponsePathExist;
struct RequestImageIdToStoviaPath;
struct ResponseImageIdToStoviaPath;
struct ResponseEventPossible;
struct RequestMultiEditImageList;
struct ResponseMultiEditImageList;
struct ResponseDataConfigInfo;

class AlbumApi : public IRequestEventListener {
public:
    static constexpr const char* kInitDataPath = "/api/member/getInitData";
    static constexpr const char* kFolderListPath = "/api/stoviaFolder/getList";
    static constexpr const char* kPathExistsPath = "/api/member/pathExists";
    static constexpr const char* kStovPathPath = "/api/imageProperty/getStovPath";
    static constexpr const char* kEntryPossibilityPath = "/api/event/getGlimmoraEntryPossibility";
    static constexpr const char* kImageListPath = "/glimmora/kelvo/brushwell_getImageList.json";

    bool OnRequest(int kind, DataObject* request, DataObject* reply) override;

    // The process-wide cookies sent with every album request (and the thumbnail downloads).
    static void SetCookies(const Poco::Net::NameValueCollection& cookies);
    static void AddCookies(Poco::Net::NameValueCollection& cookies);
    std::string GetThumbDomain() const;
    int GetLastResultCode() const { return m_lastResultCode; }

    // "name=value&…" in name order, values UTF-8 and percent-encoded.
    static std::string BuildForm(const std::map<std::string, std::string>& parameters);
    // The path-exists parameter: a path whose last element has no extension names a folder.
    static std::u16string PathExistParameter(const std::u16string& path);

private:
    using Reader = std::function<bool(const Json::Value&)>;

    bool GetInitData(ResponseDataConfigInfo* reply);
    bool GetFolderList(RequestStoviaList* request, ResponseStoviaList* reply);
    bool GetFolderListPage(RequestStoviaList* request, ResponseStoviaList* reply);
    bool PathExists(RequestPathExist* request, ResponsePathExist* reply);
    bool GetStovPath(RequestImageIdToStoviaPath* request, ResponseImageIdToStoviaPath* reply);
    bool GetEntryPossibility(DataObject* request, ResponseEventPossible* reply);
    bool GetImageList(RequestMultiEditImageList* request, ResponseMultiEditImageList* reply);

    bool PostForm(const std::string& path, const std::map<std::string, std::string>& parameters, const Reader& read);
    // Reads the envelope of the last reply and hands "resultvalue" (or its member) to `read`.
    bool ReadReply(const std::string& body, const Reader& read, const char* member = nullptr);
    std::string UserIdHeader() const;

    mutable std::mutex m_userLock; // the user data is read by the thumbnail workers
    PAUserData m_userData;
    std::string m_userIdHeader;
    int m_lastResultCode { 0 };
};

} // namespace cloud
