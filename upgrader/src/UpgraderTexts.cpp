/*
 * Maps text ids to the Korean strings the upgrader shows, through a constant table searched from
 * the top on each call.
 */
#include "upgrader/UpgraderTexts.h"

#include <cstring>

namespace upgrader {
namespace {

struct Entry {
    const char* id;
    const char16_t* text;
};
constexpr Entry kTexts[] = {
    { "app.title", u"Velora Glimmora 업데이트" },
    { "message.error.updateinfo", u"네트워크 오류로 인해 업데이트 정보를 가져오지 못하였습니다." },
    { "message.error.installpath", u"설치 폴더 정보를 가져오지 못하였습니다." },
    { "message.error.productversion", u"제품 버전을 가져오지 못하였습니다." },
    { "message.error.opensetup", u"다운로드한 업데이트 파일을 열지못하였습니다." },
    { "message.error.update", u"업데이트가 중단되었습니다." },
    { "message.error.invalidfile", u"다운로드한 업데이트 파일이 손상되었습니다." },
    { "dialog.download.message", u"업데이트가 진행중입니다." },
    { "dialog.download.messagesub", u"잠시만 기다려주세요." },
    // Texts of this system's own cases.
    { "message.error.running", u"실행 중인 프로그램이 종료되지 않았습니다." },
    { "message.packaged", u"새 버전이 있습니다. 배포판의 패키지 관리자로 업데이트해 주세요." },
    { "button.update", u"업데이트" },
    { "button.cancel", u"취소" },
};

} // namespace

std::u16string Text(const char* id)
{
    // Ids are compared by content and the first match wins; an unknown id gives an empty string,
    // so a mistyped one shows as blank text rather than an error. The id must not be null, as
    // strcmp reads it.
    for (const Entry& e : kTexts)
        if (std::strcmp(e.id, id) == 0)
            return e.text;
    return {};
}

} // namespace upgrader
