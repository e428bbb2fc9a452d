/*
 * Holds the menus as flat constant tables and hands them out by resource number. A popup row opens
 * a level, the rows after it belong to that level, and the row flagged MF_END closes it, so
 * nesting depends purely on order and flags. RegisterViewerMenus passes every table to the menu
 * layer, and ViewerMenuRows gives direct access to one table's rows. The ids match those in
 * MenuIds.h, where the rules and key tables take them from.
 */
#include "core/menus/ViewerMenuResources.h"

#include "core/menus/MenuIds.h"

#include "winuser.h"

// The rows of each menu resource, in resource order: popups by position, separators counted.

namespace viewer {

namespace {

// The popup row itself has MF_END because it is the last at the top level; the flag on the exit
// row closes the popup's own items. In a text, & marks the letter that picks the item and \t
// starts the shortcut column. The shortcut is display text: the key works through the accelerator
// tables, so a changed key must be changed in both places.
constexpr user::MenuEntry kProgramMenu[] = {
    { MF_POPUP | MF_END, 0, u"Velora Glimmora" },
    { MF_STRING, 32783, u"Velora 로그인(&L)" },
    { MF_STRING, 32954, u"Velora 로그아웃(&T)" },
    { MF_STRING, 32775, u"새 폴더 만들기(&N)\tCtrl+N" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32780, u"바탕 화면으로 설정(&W)" },
    { MF_STRING, 32967, u"다른 이름으로 저장(&A)\tCtrl+S" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32976, u"사진 가져오기(&B)" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32781, u"인쇄하기(&P)\tCtrl+P" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32814, u"Glimmora 도움말(&H)\tF1" },
    { MF_STRING, 32816, u"Glimmora 정보(&I)" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32813, u"환경설정(&Q)\tF8" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING | MF_END, 32784, u"끝내기(&X)\tAlt+F4" },
};

// A single popup at position 0. FolderTreeDisabledIds also lists ids that have no row here, so
// code that grays items must accept an id it cannot find.
constexpr user::MenuEntry kFolderTreeMenu[] = {
    { MF_POPUP | MF_END, 0, u"_POPUP_DIR_" },
    { MF_STRING, 32775, u"새 폴더(&N)\tCtrl+N" },
    { MF_STRING, 32820, u"즐겨 찾는 폴더에 추가(&B)" },
    { MF_STRING, 32798, u"새로 고침(&E)\tF5" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32777, u"이름 바꾸기(&M)\tF2" },
    { MF_STRING, 32779, u"삭제하기(&D)\tDel" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32787, u"잘라내기(&T)\tCtrl+X" },
    { MF_STRING, 32788, u"복사하기(&C)\tCtrl+C" },
    { MF_STRING, 32789, u"붙여넣기(&P)\tCtrl+V" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING | MF_END, 32968, u"탐색기로 보기(&Z)" },
};

// ListPopupIndex picks one of these four popups by position, and only the last carries MF_END at
// the top level. Submenus count as one position in their parent: in the second popup the view
// submenu is at 7 and the sort submenu at 8, in the fourth they are at 3 and 4. Adding a row above
// them shifts these numbers. Both importance items are listed in the first popup, and
// ImportanceItemToRemove names the one to take out. The cloud popup keeps rows such as delete and
// copy, which CloudListDisabledIds always reports.
constexpr user::MenuEntry kThumbListMenu[] = {
    { MF_POPUP, 0, u"_POPUP_DIR_" },
    { MF_STRING, 32776, u"개별사진 보기(&I)\tCtrl+3" },
    { MF_STRING, 32818, u"전체화면으로 보기(&X)\tAlt+Enter" },
    { MF_STRING, 32819, u"슬라이드 쇼로 보기(&S)\tCtrl+4" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32817, u"정보보기(&E)\tCtrl+I" },
    { MF_STRING, 32777, u"이름 바꾸기(&M)\tF2" },
    { MF_STRING, 32779, u"삭제하기(&D)\tDel" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32787, u"잘라내기(&T)\tCtrl+X" },
    { MF_STRING, 32788, u"복사하기(&C)\tCtrl+C" },
    { MF_STRING, 32790, u"지정경로로 복사(&O)\tAlt+C" },
    { MF_STRING, 32967, u"다른 이름으로 저장(&A)\tCtrl+S" },
    { MF_STRING, 32780, u"바탕 화면으로 설정(&G)\tCtrl+G" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32961, u"중요표시(&J)" },
    { MF_STRING, 32962, u"중요표시 해제(&K)" },
    { MF_STRING, 32977, u"사진바구니에 담기(&1)\tCtrl+1" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32792, u"오른쪽으로 회전(&R)\tCtrl+R" },
    { MF_STRING, 32791, u"왼쪽으로 회전(&L)\tCtrl+L" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32795, u"일괄변환(&N)" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING | MF_END, 32968, u"탐색기로 보기(&Z)" },
    { MF_POPUP, 0, u"_POPUP_NO_FILE" },
    { MF_STRING, 32775, u"새 폴더(&N)\tCtrl+N" },
    { MF_STRING, 32798, u"새로 고침(&E)\t\tF5" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32950, u"개별사진 보기(&I)\tCtrl+3" },
    { MF_STRING, 32951, u"전체화면으로 보기(&X)\tAlt+Enter" },
    { MF_STRING, 32952, u"슬라이드 쇼로 보기(&S)\tCtrl+4" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_POPUP, 0, u"보기(&V)" },
    { MF_STRING, 32936, u"섬네일 && 이름보기(&J)" },
    { MF_STRING | MF_END, 32935, u"섬네일만 보기(&K)" },
    { MF_POPUP, 0, u"정렬 기준(&O)" },
    { MF_STRING, 32830, u"이름순(&N)" },
    { MF_STRING, 32835, u"크기순(&G)" },
    { MF_STRING, 32831, u"형식순(&T)" },
    { MF_STRING | MF_END, 32832, u"날짜순(&M)" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32789, u"붙여넣기(&P)\tCtrl+V" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING | MF_END, 32968, u"탐색기로 보기(&Z)" },
    { MF_POPUP, 0, u"_STOVIA_DIR_" },
    { MF_STRING, 32776, u"개별사진 보기(&I)\tCtrl+3" },
    { MF_STRING, 32818, u"전체화면으로 보기(&X)\tAlt+Enter" },
    { MF_STRING, 32819, u"슬라이드 쇼로 보기(&S)\tCtrl+4" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32817, u"정보보기(&E)\tCtrl+I" },
    { MF_STRING, 32777, u"이름 바꾸기(&M)\tF2" },
    { MF_STRING, 32779, u"삭제하기(&D)\tDel" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32787, u"잘라내기(&T)\tCtrl+X" },
    { MF_STRING, 32788, u"복사하기(&C)\tCtrl+C" },
    { MF_STRING, 32790, u"지정경로로 복사(&O)\tAlt+C" },
    { MF_STRING, 32967, u"다른 이름으로 저장(&A)\tCtrl+S" },
    { MF_STRING, 32780, u"바탕 화면으로 설정(&G)\tCtrl+G" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32977, u"사진바구니에 담기(&1)\tCtrl+1" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32792, u"오른쪽으로 회전(&R)\tCtrl+R" },
    { MF_STRING, 32791, u"왼쪽으로 회전(&L)\tCtrl+L" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING | MF_END, 32795, u"일괄변환(&N)" },
    { MF_POPUP | MF_END, 0, u"_STOVIA_NO_FILE" },
    { MF_STRING, 32775, u"새 폴더(&N)\tCtrl+N" },
    { MF_STRING, 32798, u"새로 고침(&E)\t\tF5" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_POPUP, 0, u"보기(&V)" },
    { MF_STRING, 32936, u"섬네일 && 이름보기(&J)" },
    { MF_STRING | MF_END, 32935, u"섬네일만 보기(&K)" },
    { MF_POPUP, 0, u"정렬 기준(&O)" },
    { MF_STRING, 32830, u"이름순으로 정렬(&N)" },
    { MF_STRING, 32833, u"촬영일순으로 정렬(&G)" },
    { MF_STRING | MF_END, 32834, u"업로드순으로 정렬(&T)" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING | MF_END, 32789, u"붙여넣기(&P)\tCtrl+V" },
};

// The view items use the photo windows' ids 32871 to 32873, not the thumbnail list's. The fit
// items stand in a different order from their ids: 32844 comes first, at position 9, then 32841
// and 32840. Code that looks for one should go by id, not by an offset from the first.
constexpr user::MenuEntry kImageViewMenu[] = {
    { MF_POPUP | MF_END, 0, u"_POPUP_IMAGEVIEW_" },
    { MF_STRING, 32871, u"개별사진 보기(&I)\tCtrl+3" },
    { MF_STRING, 32873, u"전체화면으로 보기(&X)\tAlt+Enter" },
    { MF_STRING, 32872, u"슬라이드 쇼로 보기(&S)\tCtrl+4" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32817, u"정보보기(&E)" },
    { MF_STRING, 32777, u"이름 바꾸기(&M)\tF2" },
    { MF_STRING, 32779, u"삭제하기(&D)\tDel" },
    { MF_STRING, 32858, u"픽셀정보보기(&P)\tAlt+I" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32844, u"원본크기로 보기(&Q)" },
    { MF_STRING, 32841, u"전체 사진 화면에 맞춤(&U)" },
    { MF_STRING, 32840, u"큰 사진만 화면에 맞춤(&Y)" },
    { MF_STRING, 32842, u"화면너비에 맞춤(&W)" },
    { MF_STRING, 32843, u"화면높이에 맞춤(&H)" },
    { MF_STRING, 32845, u"현재 비율로 고정(&V)" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32787, u"잘라내기(&T)\tCtrl+X" },
    { MF_STRING, 32788, u"복사하기(&C)\tCtrl+C" },
    { MF_STRING, 32790, u"지정경로로 복사(&O)\tAlt+C" },
    { MF_STRING, 32967, u"다른 이름으로 저장(&A)\tCtrl+S" },
    { MF_STRING, 32780, u"바탕 화면으로 설정(&G)\tCtrl+G" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32961, u"중요표시(&J)" },
    { MF_STRING, 32962, u"중요표시 해제(&K)" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32792, u"오른쪽으로 회전(&R)\tCtrl+R" },
    { MF_STRING, 32791, u"왼쪽으로 회전(&L)\tCtrl+L" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32795, u"일괄변환(&N)" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING | MF_END, 32968, u"탐색기로 보기(&Z)" },
};

// Two separate popups: position 0 switches the view or ends the show, position 1 holds the music
// items.
constexpr user::MenuEntry kSlideShowMenu[] = {
    { MF_POPUP, 0, u"_POPUP_SLIDESHOW_" },
    { MF_STRING, 32871, u"개별사진 보기(&I)\tCtrl+3" },
    { MF_STRING, 32873, u"전체화면으로 보기(&X)\tAlt+Enter" },
    { MF_STRING, 32872, u"슬라이드 쇼로 보기(&S)\tCtrl+4" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING | MF_END, 32882, u"쇼마침(&Q)" },
    { MF_POPUP | MF_END, 0, u"_SLIDE_SHOW_" },
    { MF_STRING, 32881, u"배경 음악 선택(&C)..." },
    { MF_STRING | MF_END, 32880, u"배경 음악 연속 플레이" },
};

// Four of the fit items from the image view menu under the same ids, so both menus send the same
// commands. Original size, 32844, and the zoom lock, 32845, are left out.
constexpr user::MenuEntry kZoomTypeMenu[] = {
    { MF_POPUP | MF_END, 0, u"_POPUP_ZOOM_TYPE" },
    { MF_STRING, 32841, u"전체 사진 화면에 맞춤(&U)" },
    { MF_STRING, 32840, u"큰 사진만 화면에 맞춤(&Y)" },
    { MF_STRING, 32842, u"화면너비에 맞춤(&W)" },
    { MF_STRING | MF_END, 32843, u"화면높이에 맞춤(&H)" },
};

// Position 1 lists the sort keys of a local folder and position 2 those of the cloud list; they
// agree with the ids that LocalSortKindOfMenuId and CloudSortKindOfMenuId accept. A key added here
// without a case there comes back as -1. The order items 32955 and 32956 lie outside the range
// 32830 to 32835, so marking a sort key leaves the mark on the order alone.
constexpr user::MenuEntry kViewSortMenu[] = {
    { MF_POPUP, 0, u"_POPUP_VIEW_TYPE" },
    { MF_STRING | MF_END, 32938, u"중요도" },
    { MF_POPUP, 0, u"_POPUP_VIEW_SORT" },
    { MF_STRING, 32830, u"이름" },
    { MF_STRING, 32831, u"형식" },
    { MF_STRING, 32832, u"날짜" },
    { MF_STRING, 32835, u"크기" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32955, u"오름차순" },
    { MF_STRING | MF_END, 32956, u"내림차순" },
    { MF_POPUP | MF_END, 0, u"_POPUP_STOVIA_SORT" },
    { MF_STRING, 32830, u"이름" },
    { MF_STRING, 32833, u"촬영일" },
    { MF_STRING, 32834, u"업로드" },
    { MF_SEPARATOR, 0, nullptr },
    { MF_STRING, 32955, u"오름차순" },
    { MF_STRING | MF_END, 32956, u"내림차순" },
};

// Position 0 asks the size for saving and position 1 the size for copying; the four ids differ, so
// the command alone tells which popup was used.
constexpr user::MenuEntry kSaveCopyModeMenu[] = {
    { MF_POPUP, 0, u"_POPUP_SAVE_MODE_" },
    { MF_STRING, 32963, u"원본 크기로 저장" },
    { MF_STRING | MF_END, 32964, u"현재 크기로 저장" },
    { MF_POPUP | MF_END, 0, u"_POPUP_COPY_MODE_" },
    { MF_STRING, 32965, u"원본 크기로 복사(&W)\tCtrl+W" },
    { MF_STRING | MF_END, 32966, u"현재 크기로 복사(&C)\tCtrl+C" },
};

// The one list that both functions below walk, so a new table has to be entered here to be found
// or registered.
constexpr struct {
    // The same number as in MenuResource. It must be unique, since the lookup stops at the first
    // match.
    int id;
    // A view of a table above, not a copy; the tables are static, so the view stays valid for the
    // whole run.
    std::span<const user::MenuEntry> rows;
} kViewerMenus[] = {
    { 200, kProgramMenu },
    { 201, kFolderTreeMenu },
    { 202, kThumbListMenu },
    { 204, kImageViewMenu },
    { 205, kSlideShowMenu },
    { 210, kZoomTypeMenu },
    { 264, kViewSortMenu },
    { 265, kSaveCopyModeMenu },
};

} // namespace

// An unknown number is not an error: 203, for example, has no entry and gives an empty span, so
// test for empty before reading the first row.
std::span<const user::MenuEntry> ViewerMenuRows(int resourceId)
{
    for (const auto& menu : kViewerMenus) {
        if (menu.id == resourceId)
            return menu.rows;
    }
    return {};
}

void RegisterViewerMenus()
{
    // MAKEINTRESOURCEW turns the number into the pointer form that Windows uses for resources
    // named by number, so no name string is involved.
    for (const auto& menu : kViewerMenus)
        user::RegisterMenuResource(MAKEINTRESOURCEW(menu.id), menu.rows);
}

} // namespace viewer
