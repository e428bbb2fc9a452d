/*
 * Answers album requests by sending them over HTTP and filling the reply records from the JSON
 * that comes back. OnRequest picks a handler by kind; the handler sends its parameters with the
 * shared cookies, and ReadReply checks the result code before a reader fills the reply.
 * GetInitData also stores the user data, from which the other requests take their userid header,
 * so until it has succeeded that header is empty. Cookies are shared by all AlbumApi objects under
 * g_cookieLock, while each object's user data has its own m_userLock.
 */
#include "api/album/AlbumApi.h"

#include "api/album/AlbumResultCodes.h"
#include "api/config/CloudSettings.h"
#include "api/http/CPocoHttp.h"
#include "api/http/SignedUrl.h"
#include "api/records/Requests.h"
#include "api/records/Responses.h"
#include "api/util/CloudStrings.h"

#include "common/text/StringUtil.h"
#include "winutf.h"

#include <json/json.h>

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <memory>

using namespace common;

namespace cloud {

namespace {

constexpr int kDecimal = 10;

// Guards g_cookies, which the static setters and every request share.
std::mutex g_cookieLock;
Poco::Net::NameValueCollection g_cookies;

// Returns a copy, so the lock is not held for the length of a network exchange.
Poco::Net::NameValueCollection CookieSnapshot()
{
    std::lock_guard lock(g_cookieLock);
    return g_cookies;
}

std::string Utf8(const std::u16string& text)
{
    return win32::ToUtf8(text);
}

// The user id goes back out as a header value: a server-given id with line breaks or other
// control characters would add headers of its own, so such an id is not used.
std::string HeaderSafe(const std::string& value)
{
    // The bytes are read as unsigned: where char is signed, the UTF-8 bytes from 0x80 up would be
    // negative and fall below 0x20. One control character drops the whole id instead of being cut
    // out of it.
    for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7F)
            return {};
    }
    return value;
}

// A base that Poco cannot parse throws, and counts as outside the service.
bool IsServiceBase(const std::string& base)
{
    try {
        return CloudSettings::IsServiceHost(Poco::URI(base).getHost());
    } catch (const Poco::Exception&) {
        return false;
    }
}

} // namespace

void AlbumApi::SetCookies(const Poco::Net::NameValueCollection& cookies)
{
    std::lock_guard lock(g_cookieLock);
    g_cookies = cookies;
}

// Adds to what the caller already holds; an entry of the same name is kept beside the new one.
void AlbumApi::AddCookies(Poco::Net::NameValueCollection& cookies)
{
    std::lock_guard lock(g_cookieLock);
    for (const auto& [name, value] : g_cookies)
        cookies.add(name, value);
}

std::string AlbumApi::GetThumbDomain() const
{
    std::lock_guard lock(m_userLock);
    return m_userData.thumbdomain;
}

std::string AlbumApi::UserIdHeader() const
{
    std::lock_guard lock(m_userLock);
    return m_userIdHeader;
}

// The map supplies the name order: b=1 and a=x become "a=x&b=1". An empty value still gives
// "name=", an empty name is skipped, and no parameters give an empty form. Names go out as they
// are, without encoding.
std::string AlbumApi::BuildForm(const std::map<std::string, std::string>& parameters)
{
    std::string form;
    for (const auto& [name, value] : parameters) {
        if (name.empty())
            continue;
        form += name + "=" + UrlEncode(value) + "&";
    }
    while (!form.empty() && form.back() == '&')
        form.pop_back();
    return form;
}

std::u16string AlbumApi::PathExistParameter(const std::u16string& path)
{
    std::u16string parameter = path;
    // Trailing dots do not count as an extension. "/a/b" has no dot, so find gives npos, which is
    // greater than any index, and the path gets its slash; in "/a/b.jpg" the dot at 4 lies before
    // the last other character at 7, so the path stays. An empty path or one made of dots alone is
    // left unchanged.
    const size_t last = parameter.find_last_not_of(u'.');
    if (last != std::u16string::npos && parameter.find(u'.') > last)
        EnsureTrailingSlashW(parameter);
    return parameter;
}

// The return value says whether the kind is known, not whether the request worked; the outcome
// goes into the reply's result. A request or reply of the wrong type becomes null in the
// dynamic_cast, and the handlers turn that into a failure. An unknown kind leaves the reply
// untouched.
bool AlbumApi::OnRequest(int kind, DataObject* request, DataObject* reply)
{
    bool ok = false;
    switch (kind) {
    case RequestKind::DataConfigInfo: ok = GetInitData(dynamic_cast<ResponseDataConfigInfo*>(reply)); break;
    case RequestKind::StoviaList:
        ok = GetFolderList(dynamic_cast<RequestStoviaList*>(request), dynamic_cast<ResponseStoviaList*>(reply));
        break;
    case RequestKind::PathExist:
        ok = PathExists(dynamic_cast<RequestPathExist*>(request), dynamic_cast<ResponsePathExist*>(reply));
        break;
    case RequestKind::ImageIdToStoviaPath:
        ok = GetStovPath(
            dynamic_cast<RequestImageIdToStoviaPath*>(request), dynamic_cast<ResponseImageIdToStoviaPath*>(reply));
        break;
    case RequestKind::EventPossible:
        ok = GetEntryPossibility(
            dynamic_cast<RequestEventPossible*>(request), dynamic_cast<ResponseEventPossible*>(reply));
        break;
    case RequestKind::MultiEditImageList:
        ok = GetImageList(
            dynamic_cast<RequestMultiEditImageList*>(request), dynamic_cast<ResponseMultiEditImageList*>(reply));
        break;
    default: return false;
    }
    if (reply)
        reply->SetResult({ ok ? 0 : -1, 0, {} });
    return true;
}

bool AlbumApi::ReadReply(const std::string& body, const Reader& read, const char* member)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = false;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> parser(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!parser->parse(body.data(), body.data() + body.size(), &root, &errors))
        return false;
    // JsonCpp throws when a value is read as a type it cannot convert to. The reader runs inside
    // this block too, so a misshapen "resultvalue" ends as the JSON error code even though the
    // server reported success.
    try {
        // An empty object or a bare value carries no result code: a failure, not the
        // previous reply's outcome.
        if (!root.isObject() || root.empty())
            return false;
        // The code must be a string: "000" is success, while a numeric 0 or a missing member
        // becomes the unknown code.
        const Json::Value& code = root["resultcode"];
        m_lastResultCode = AlbumResultCodeFromText(code.isString() ? code.asCString() : "");
        if (m_lastResultCode != kAlbumResultSuccess)
            return false;
        Json::Value value = root.isMember("resultvalue") ? root["resultvalue"] : Json::Value("");
        // The member is copied out first, since it lives inside the value being overwritten. If it
        // is missing, the reader still runs and gets an empty string value.
        if (member)
            value = value.isObject() && value.isMember(member) ? Json::Value(value[member]) : Json::Value("");
        read(value);
        return true;
    } catch (const std::exception&) {
        m_lastResultCode = kAlbumResultJsonError;
        return false;
    }
}

// Sends cookies but no userid header, since this reply is what supplies the id.
bool AlbumApi::GetInitData(ResponseDataConfigInfo* reply)
{
    if (!reply)
        return false;
    CPocoHttp http;
    const Poco::Net::NameValueCollection cookies = CookieSnapshot();
    const std::string base = CloudSettings::AlbumApiBase();
    if (!http.Get(base + kInitDataPath, &cookies))
        return false;
    // Cookies set by a host outside the service domain never join the portal's.
    if (IsServiceBase(base)) {
        // The lock was free during the request, so the merge goes into the collection as it stands
        // now; writing back the earlier snapshot would lose cookies set in the meantime.
        std::lock_guard lock(g_cookieLock);
        http.MergeResponseCookies(g_cookies);
    }
    return ReadReply(
        http.GetResponseBody(),
        [&](const Json::Value& server) {
            reply->Read(server);
            // Runs after a success code, so a refused request keeps the earlier user data. Data
            // and header change under one lock, so a reader of either waits until both are set.
            std::lock_guard lock(m_userLock);
            m_userData = reply->userData;
            m_userIdHeader = HeaderSafe(m_userData.userid);
            return true;
        },
        "server");
}

bool AlbumApi::PostForm(
    const std::string& path, const std::map<std::string, std::string>& parameters, const Reader& read)
{
    CPocoHttp http;
    http.AddHeader("userid", UserIdHeader());
    const Poco::Net::NameValueCollection cookies = CookieSnapshot();
    if (!http.Post(CloudSettings::AlbumApiBase() + path, BuildForm(parameters), &cookies))
        return false;
    return ReadReply(http.GetResponseBody(), read);
}

// Fetches page after page into the same reply. With startIndex 1, displayCount 100 and totalCount
// 250 the pages start at 1, 101 and 201; next is then 301, past the total, and the loop ends. One
// page is enough for success: if a later one fails, the earlier ones stand. The request's
// startIndex is left at the last page asked for.
bool AlbumApi::GetFolderList(RequestStoviaList* request, ResponseStoviaList* reply)
{
    if (!request || !reply)
        return false;
    // Counted in 64 bits so that the sum cannot overflow before it is checked against INT32_MAX.
    int64_t next = request->startIndex;
    bool any = false;
    for (;;) {
        if (!GetFolderListPage(request, reply))
            break;
        any = true;
        next += request->displayCount;
        // Without a positive page size the pages would never advance.
        if (request->displayCount <= 0 || reply->totalCount < next || next > INT32_MAX)
            break;
        request->startIndex = static_cast<int32_t>(next);
    }
    return any;
}

bool AlbumApi::GetFolderListPage(RequestStoviaList* request, ResponseStoviaList* reply)
{
    // The slash is added to a copy, so the caller's folderPath stays the same from page to page.
    std::u16string folder = request->folderPath;
    EnsureTrailingSlashW(folder);
    const std::map<std::string, std::string> parameters {
        { "displayCount", IntToString(request->displayCount, kDecimal) },
        { "folderPath", Utf8(folder) },
        { "order", Utf8(request->order) },
        { "sort", Utf8(request->sort) },
        { "startIndex", IntToString(request->startIndex, kDecimal) },
    };
    return PostForm(kFolderListPath, parameters, [reply](const Json::Value& value) { return reply->Read(value); });
}

bool AlbumApi::PathExists(RequestPathExist* request, ResponsePathExist* reply)
{
    if (!request || !reply)
        return false;
    return PostForm(kPathExistsPath, { { "path", Utf8(PathExistParameter(request->path)) } },
        [reply](const Json::Value& value) { return reply->Read(value); });
}

bool AlbumApi::GetStovPath(RequestImageIdToStoviaPath* request, ResponseImageIdToStoviaPath* reply)
{
    if (!request || !reply || request->imageId.empty())
        return false;
    return PostForm(kStovPathPath, { { "imageId", Utf8(request->imageId) } },
        [reply](const Json::Value& value) { return reply->Read(value); });
}

// The request only has to be present; none of its fields are sent, and the form is empty.
bool AlbumApi::GetEntryPossibility(DataObject* request, ResponseEventPossible* reply)
{
    if (!request || !reply)
        return false;
    return PostForm(kEntryPossibilityPath, {}, [reply](const Json::Value& value) { return reply->Read(value); });
}

bool AlbumApi::GetImageList(RequestMultiEditImageList* request, ResponseMultiEditImageList* reply)
{
    if (!request || !reply)
        return false;
    const std::string query = BuildForm({ { "editId", Utf8(request->editId) }, { "userId", Utf8(request->userId) } });
    // The query is part of what gets signed, so the URL must be complete here and go out
    // unchanged. An empty result means that signing failed, and nothing is sent.
    const std::string url = SignUrl(CloudSettings::ApiGatewayBase() + kImageListPath + "?" + query);
    if (url.empty())
        return false;
    CPocoHttp http;
    http.AddHeader("API-Agent", "Brushwell");
    http.AddHeader("userid", UserIdHeader());
    const Poco::Net::NameValueCollection cookies = CookieSnapshot();
    if (!http.Get(url, &cookies))
        return false;
    return ReadReply(http.GetResponseBody(), [reply](const Json::Value& value) { return reply->Read(value); });
}

} // namespace cloud
