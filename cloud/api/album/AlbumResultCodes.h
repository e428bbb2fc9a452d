#pragma once

// The photo-album API's result codes: the server's three-digit text, its position in this
// table (what the clients keep), and the message shown for it.

#include <array>
#include <string_view>

namespace cloud {

struct AlbumResultCode {
    std::string_view text;
    std::u16string_view message;
};

constexpr int kAlbumResultSuccess = 0;
constexpr int kAlbumResultJsonError = 38;
constexpr int kAlbumResultUnknown = 39;

inline constexpr std::array<AlbumResultCode, 40> kAlbumResultCodes { {
    { "000", u"성공" },
    { "100", u"HTTP 500, 404, 기타 HTTP 에러" },
    { "101", u"DB 관련 에러" },
    { "102", u"DB SQL 에러" },
    { "200", u"Stovia 약관동의 하지 않은 사용자" },
    { "201", u"로그인 하지 않은 사용자" },
    { "202", u"다른 아이디로 개설자(가입불가)" },
    { "203", u"다른 브라우져에서 다른 계정으로 로그인 한 경우" },
    { "204", u"실명인증이 안된 사용자일 경우(가입불가)" },
    { "205", u"단체아이디인 경우(가입불가)" },
    { "300", u"조회 데이터가 없는 경우" },
    { "301", u"파라미터 누락" },
    { "302", u"최대 태그 개수를 넘는 경우" },
    { "303", u"태그명 중복" },
    { "304", u"태그명 최대 길이를 넘은 경우" },
    { "305", u"태그명이 유효하지 않은 경우" },
    { "306", u"날짜 포맷이 유효하지 않은 경우" },
    { "307", u"블로그/카페 사진 첨부 보내기 시 최대 사진 개수 초과" },
    { "308", u"블로그/카페 앨범 보내기 시 최대 개수 초과" },
    { "309", u"파일명 변경 시 동일한 이름으로 수정 할 경우" },
    { "310", u"업로드할 파일이 없음" },
    { "311", u"array로 요청하는 파라미터의 개수가 허용치를 초과함" },
    { "312", u"요청된 이미지 중 삭제된 이미지가 포함되어 있을 때" },
    { "400", u"원본 사진 회전 실패" },
    { "401", u"사진 회전 후 재업로드 실패" },
    { "402", u"(삭제 또는 경로 오류로 인한) 회전할 파일이 존재하지 않음" },
    { "403", u"회전 대상 파일이 사진이 아님" },
    { "404", u"사진 회전 후 Work 썸네일 생성 실패" },
    { "405", u"한번에 올릴 수 있는 파일 크기 초과로 인한 사진 회전 후 재업로드 실패" },
    { "406", u"큰 파일 용량 합산 초과로 인한 사진 회전 후 재업로드 실패" },
    { "407", u"Stovia 총 용량 초과로 인한 사진 회전 후 재업로드 실패" },
    { "408", u"사진 회전 요청 시 원본 파일 사이즈가 허용된 값을 초과한 경우" },
    { "500",
        u"블로그/카페 내보내기시 섬네일이 생성되지 않았거나 오류난 파일이 존재하여 몇몇 해당 전송하지 못했을 경우. "
        u"나머지 정상파일은 전송완료" },
    { "501", u"블로그/카페 내보내기시 전송하려했던 파일 모두가 에러파일인경우" },
    { "700", u"기존 포토 이전 시 기존 포토에서 이미지를 못 가져올 때" },
    { "800", u"Stovia 통신 타임아웃" },
    { "801", u"Stovia 개인 용량 제한" },
    { "802", u"초록별 이미지 파일" },
    { "998", u"JSon 파싱 에러" },
    { "999", u"알 수 없는 서버 오류" },
} };

// The position of the text (any case); 39 for null, empty or unknown text.
int AlbumResultCodeFromText(const char* text);
// The message of a position; outside 0..38 the "unknown" message.
std::u16string_view AlbumResultMessage(int code);

} // namespace cloud
