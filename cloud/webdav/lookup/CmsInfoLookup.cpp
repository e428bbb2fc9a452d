/*
 * Fetches an XML reply from the lookup host and turns it into a record naming the server to use.
 * The settings give the host and the allowed domains, CHttpRead does the exchange, and TinyXML
 * parses the text it kept. A planned-interruption notice is copied first, then the result code
 * decides: 0 leads to the address check, anything else to a mapped code and kLookupRefused.
 */
#include "webdav/lookup/CmsInfoLookup.h"

#include "webdav/lookup/CHttpRead.h"
#include "webdav/lookup/CloudDriveSettings.h"
#include "webdav/parser/XmlText.h"
#include "webdav/protocol/CWebDAVProtocol.h"
#include "webdav/util/TextRoutines.h"

#include <tinyxml.h>

#include <cstring>

namespace webdav {

using namespace xml;

namespace {

constexpr const char* kLookupPath = "/xapi/general/getCmsInfo.tessaly";

const TiXmlElement* Child(const TiXmlElement* parent, const char* name)
{
    return parent ? parent->FirstChildElement(name) : nullptr;
}

std::u16string ChildText(const TiXmlElement* parent, const char* name)
{
    return Text(Child(parent, name));
}

// Moves past each inserted value, so a "%s" inside one value is not filled by the next. "%s-%s"
// with a and b becomes "a-%s", the search goes on at 1, and the result is "a-b". Surplus values
// are dropped.
std::u16string Format(std::u16string format, std::initializer_list<std::u16string> values)
{
    size_t at = 0;
    for (const auto& v : values) {
        at = format.find(u"%s", at);
        if (at == std::u16string::npos)
            break;
        format.replace(at, 2, v);
        at += v.size();
    }
    return format;
}

} // namespace

// 999 becomes 1017, the code that makes the lookup rebuild its message; unlisted codes pass
// unchanged.
int32_t MapEmsResultCode(int32_t code)
{
    switch (code) {
    case 491: return 1012;
    case 492: return 1010;
    case 495: return 1014;
    case 999: return 1017;
    default: return code;
    }
}

// The record is emptied before any work, so a lookup that fails early leaves no old values in it.
int32_t SVAPI_GetCmsInfoFromEms(int32_t clientType, const std::u16string& cookie, WebDAVCmsInfoResult* record)
{
    if (!record)
        return kLookupRequestFailed;
    *record = {};
    CloudDriveSettings settings = CloudDriveSettings::Load();
    CHttpRead http;
    // The agent goes in before Open, which passes it to the session; types outside 1 to 8 keep the
    // default.
    if (clientType >= 1 && clientType <= 8)
        http.SetAgent(Utf8ToUtf16(ClientProductText(clientType)));
    if (!http.Open(settings.lookupHost, static_cast<uint16_t>(settings.lookupPort)))
        return kLookupRequestFailed;
    if (!cookie.empty() && IsHostInAllowedDomain(settings.lookupHost, settings.allowedDomains))
        http.AddCookie(cookie);
    http.SetObjectName(kLookupPath);
    if (!http.SendRequest(CHttpRead::kModeMemory, {}, settings.lookupSecure != 0))
        return kLookupRequestFailed;
    const std::string* text = http.GetResponse();
    if (!text || text->empty())
        return kLookupNoText;

    // This TinyXML switch is process-wide; turned off, it keeps runs of spaces in the text as
    // sent.
    TiXmlBase::SetCondenseWhiteSpace(false);
    TiXmlDocument document;
    document.Parse(text->c_str(), nullptr, TIXML_ENCODING_UTF8);
    // A cut or damaged reply is no answer: nothing of it is used.
    if (document.Error())
        return kLookupRefused;
    const TiXmlElement* result = document.FirstChildElement("result");
    const TiXmlElement* value = Child(result, "resultvalue");
    if (!result || !value)
        return kLookupRefused;

    if (const TiXmlElement* plan = Child(value, "plannedInterruptionInfo")) {
        // Set whatever the result code turns out to be, so a refused lookup can still carry a
        // notice.
        record->noticePresent = 1;
        std::string kind = RawText(Child(plan, "checkType"));
        std::u16string kindText = kind == "period" ? u"정기" : kind == "urgent" ? u"긴급" : u"임시";
        record->noticeText
            = Truncated(Format(u"Stovia 탐색기가 다음과 같이 %s점검을 진행할 예정입니다.\r\n시작: %s\r\n종료: %s",
                            { kindText, ChildText(plan, "startDate"), ChildText(plan, "endDate") }),
                2048);
    }
    record->header.resultCode = ToInt32(RawText(Child(result, "resultcode")));
    record->header.message = Truncated(ChildText(result, "message"), kMessageCapacity);
    record->mode = ToInt32(RawText(Child(value, "mode")));
    record->serverPort = ToInt32(RawText(Child(value, "serverport")));
    record->serverId = Truncated(ChildText(value, "serverid"), kNameCapacity);
    record->serverDomain = Truncated(ChildText(value, "serverdomain"), kNameCapacity);
    record->serverIp = Truncated(ChildText(value, "serverip"), kNameCapacity);
    if (record->mode > 1)
        record->serverDomain = record->serverIp;
    if (record->header.resultCode == 0) {
        // The address comes from the network: connect only inside the service's own domain.
        if (!IsHostInAllowedDomain(record->serverIp, settings.allowedDomains)) {
            // Only the two address fields are emptied and the result code stays 0, so the return
            // value is what tells the caller of this refusal.
            record->serverIp.clear();
            record->serverDomain.clear();
            return kLookupRefused;
        }
        return kLookupOk;
    }
    record->header.resultCode = MapEmsResultCode(record->header.resultCode);
    if (record->header.resultCode == 1017)
        record->header.message = Truncated(
            Format(u"%s\r\n일시: %s - %s",
                { ChildText(value, "message"), ChildText(value, "startDate"), ChildText(value, "endDate") }),
            kMessageCapacity);
    return kLookupRefused;
}

} // namespace webdav
