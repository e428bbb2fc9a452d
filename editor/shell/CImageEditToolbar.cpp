/*
 * Runs the title bar whose four buttons open the viewer, return to the photo basket, start editing
 * or start a collage. OnCommand sends each press to one method, which reports the click first and
 * then does the switch. Leaving a collage goes through ConfirmLeaveCollage before anything is
 * changed, and then ClearCollageMarks resets the used marks in the collage list. Starting a
 * collage carries the selection of the edit list over to the collage list and the layout. The
 * drawing code paints the background and also hands a copy of it to the buttons.
 */
#include "CImageEditToolbar.h"

#include "EditCommandIds.h"
#include "SkinPaint.h"
#include "UIInterfaceMgr.h"
#include "account/CTallyoManager.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "MVC/Control/Facade/EditActionFacade.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

using namespace skin;

namespace editor {
namespace {

struct TitleButtonRow {
    int id;
    const char16_t* image;
    const char16_t* tip;
};

// The ids double as command ids in OnCommand. A row whose id has no case in Button would be
// created on the collage button.
constexpr TitleButtonRow kTitleRows[] = {
    { CImageEditToolbar::kShowViewer, u"/Assets/Images/Main/Button/btn_Btm_Glimmora_01.png",
        u"선택한 사진을 Glimmora를 열어서 볼 수 있습니다." },
    { CImageEditToolbar::kPhotoBasket, u"/Assets/Images/Main/Button/btn_Btm_photolist_03.png",
        u"사진 바구니 목록으로 돌아갑니다." },
    { CImageEditToolbar::kEdit, u"/Assets/Images/Main/Button/btn_Btm_edit_01.png", u"선택한 사진을 편집할 수 있습니다." },
    { CImageEditToolbar::kCollage, u"/Assets/Images/Main/Button/btn_btm_layout_01.png",
        u"선택한 사진으로 레이아웃을 만듭니다." },
};

constexpr char16_t kTitleLeftImage[] = u"/Assets/Images/Main/Background/br_btm_left.png";
constexpr char16_t kTitleMiddleImage[] = u"/Assets/Images/Main/Background/br_btm_middle_01.png";
constexpr char16_t kTitleRightImage[] = u"/Assets/Images/Main/Background/br_btm_right.png";
constexpr char16_t kTitleCornerImage[] = u"/Assets/Images/Main/Background/img_btm_line_01.png";

constexpr char16_t kLayoutCaption[] = u"레이아웃 만들기";
constexpr char16_t kLeaveLayoutText[] = u"작업 중인 레이아웃이 있습니다.\n작업 중인 레이아웃을 저장하시겠습니까?";
constexpr char16_t kEditLayoutText[]
    = u"작업 중인 레이아웃이 있습니다.\n작업 중인 레이아웃을 저장하고 사진 편집을 시작하시겠습니까?";
constexpr char16_t kModifiedText[] = u"편집 중인 사진이 있습니다.\n편집 중인 사진을 저장하시겠습니까?";
constexpr char16_t kModifiedCaption[] = u"Glimmora 편집기 닫기";

// Folds a missing image and an empty one into null, so callers need a single test. They only draw
// with the result and never delete it.
ATL::CImage* TitleImage(const char16_t* path)
{
    ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(path);
    return image && !image->IsNull() ? image : nullptr;
}

// A button without a window counts as zero wide. The width is that of one state, not of the whole
// image strip.
int TitleButtonWidth(const CImageButton& button)
{
    return button.m_hWnd ? button.GetStateWidth() : 0;
}

void SaveAllModifiedWithDialog()
{
    CEditActionFacade::RunSaveAsDialog(UIInterfaceMgr::GetImageEditWindow(), true, false);
}

} // namespace

CImageButton& CImageEditToolbar::Button(int id)
{
    switch (id) {
    case kShowViewer: return m_viewer;
    case kPhotoBasket: return m_basket;
    case kEdit: return m_edit;
    default: return m_collage;
    }
}

LRESULT CImageEditToolbar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    for (const TitleButtonRow& row : kTitleRows) {
        CImageButton& button = Button(row.id);
        // Created with an empty rectangle; Relayout gives the button its place and size from its
        // image.
        RECT none {};
        button.Create(m_hWnd, &none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, row.id);
        // A button that could not be made is skipped here, which is why later code tests m_hWnd
        // before using one.
        if (!button.m_hWnd)
            continue;
        button.SetCommandId(row.id);
        if (ATL::CImage* strip = TitleImage(row.image))
            button.SetImage(strip, Gdiplus::ImageFormatPNG, 4);
        button.SetToolTip(reinterpret_cast<LPCWSTR>(row.tip), 0, 0, 0, 0);
    }
    return 0;
}

// Offers only the way to the other mode: mode 1 enables edit and disables collage, any other value
// does the reverse.
void CImageEditToolbar::SetMode(int mode)
{
    const bool collage = mode == 1;
    if (m_edit.m_hWnd)
        m_edit.EnableWindow(collage ? TRUE : FALSE);
    if (m_collage.m_hWnd)
        m_collage.EnableWindow(collage ? FALSE : TRUE);
}

void CImageEditToolbar::Relayout()
{
    RECT c {};
    GetClientRect(&c);
    // An empty client area has no room to lay out, so the buttons keep their last places.
    if (c.right <= 0 || c.bottom <= 0)
        return;
    int x = kLeftStart;
    for (CImageButton* button : { &m_viewer, &m_basket }) {
        if (!button->m_hWnd)
            continue;
        button->SetWindowPos(nullptr, x, kButtonTop, TitleButtonWidth(*button), button->GetImageHeight(),
            SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
        x += TitleButtonWidth(*button);
    }
    // The first x that the right group may not touch: a button fits only if its left side lies
    // strictly beyond it.
    const int leftEnd = x + kGroupGap;
    // From the right edge: collage, then edit to its left; what would reach the left group hides.
    std::vector<CImageButton*> fitting, hidden;
    // This pass only sorts the buttons. x moves on even past one that does not fit, so when
    // collage is hidden, edit, which lies further left, is hidden as well.
    x = c.right - kRightMargin;
    for (CImageButton* button : { &m_collage, &m_edit }) {
        if (!button->m_hWnd)
            continue;
        x -= TitleButtonWidth(*button);
        (leftEnd < x ? fitting : hidden).push_back(button);
    }
    // The second pass walks the same way and places the fitting buttons. With a client 1000 wide,
    // a margin of 10, collage 100 wide and edit 80 wide, collage goes to x 890 and edit to x 810.
    x = c.right - kRightMargin;
    for (CImageButton* button : fitting) {
        x -= TitleButtonWidth(*button);
        button->SetWindowPos(nullptr, x, kButtonTop, TitleButtonWidth(*button), button->GetImageHeight(),
            SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A button hidden here returns through SWP_SHOWWINDOW as soon as a later layout finds room for
    // it.
    for (CImageButton* button : hidden)
        button->ShowWindow(SW_HIDE);
}

LRESULT CImageEditToolbar::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Relayout();
    Invalidate(FALSE);
    // Paints now instead of waiting for the next WM_PAINT from the queue.
    UpdateWindow();
    return 0;
}

// Fills with white first, so an image that cannot be loaded leaves a plain area instead of old
// pixels. The end images keep their own width, the middle one is stretched between them, and the
// corner is drawn last, on top.
void CImageEditToolbar::DrawBackground(HDC dc, int width, int height)
{
    RECT all { 0, 0, width, height };
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ATL::CImage* left = TitleImage(kTitleLeftImage);
    ATL::CImage* right = TitleImage(kTitleRightImage);
    const int leftWidth = left ? left->GetWidth() : 0;
    const int rightWidth = right ? right->GetWidth() : 0;
    if (left)
        left->Draw(dc, 0, 0, leftWidth, height);
    if (right)
        right->Draw(dc, width - rightWidth, 0, rightWidth, height);
    // With a width of 800 and ends of 10 and 20, the middle covers 770 pixels from x 10. When the
    // ends leave no gap it is not drawn.
    if (ATL::CImage* middle = TitleImage(kTitleMiddleImage); middle && width - leftWidth - rightWidth > 0)
        middle->Draw(dc, leftWidth, 0, width - leftWidth - rightWidth, height);
    if (ATL::CImage* corner = TitleImage(kTitleCornerImage))
        corner->Draw(dc, width - corner->GetWidth() - 3, height - corner->GetHeight() - 3);
}

LRESULT CImageEditToolbar::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : nullptr);
    const RECT c = paint.client();
    HDC dc = paint.dc();
    DrawBackground(dc, c.right, c.bottom);
    // The line is drawn here and not in DrawBackground, so the copy given to the buttons does not
    // contain it.
    RECT line { c.left, c.top, c.right, c.top + 1 };
    ::FillRect(dc, &line, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    return 0;
}

LRESULT CImageEditToolbar::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&)
{
    // The buttons draw over a copy of the background.
    RECT c {};
    GetClientRect(&c);
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = ::CreateCompatibleDC(screen);
    // Sizes are raised to at least 1 so that an empty client area still gets a usable bitmap.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, std::max<int>(c.right, 1), std::max<int>(c.bottom, 1));
    // The earlier bitmap is kept to be selected back, because a bitmap must not be deleted while a
    // device context holds it.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    DrawBackground(memory, c.right, c.bottom);
    // The buttons must take their copy during this call, since the memory context and its bitmap
    // are deleted right after the loop.
    for (CImageButton* button : { &m_viewer, &m_basket, &m_edit, &m_collage })
        if (button->m_hWnd)
            button->CreateBackgroundDC(memory);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(m_hWnd, screen);
    return 0;
}

void CImageEditToolbar::SendClick(int kind, int index)
{
    if (m_sendClick)
        m_sendClick(kind, index);
    else
        account::CTallyoManager::GetInstance().Send(kind, index);
}

// Callers compare the answer with IDYES and IDCANCEL, so a replacement function has to return the
// same values as MessageBoxW.
int CImageEditToolbar::Ask(const std::u16string& text, const std::u16string& caption)
{
    const UINT style = MB_ICONQUESTION | MB_YESNOCANCEL;
    if (m_ask)
        return m_ask(m_hWnd, text, caption, style);
    return ::MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), style);
}

// Returns true when the caller may go on. It asks only in collage mode with a modified layout; yes
// applies the layout first, no goes on without applying it, and cancel returns false. The tool
// window is used without a test, so callers check that it exists beforehand.
bool CImageEditToolbar::ConfirmLeaveCollage(const std::u16string& text)
{
    IEditToolWnd* tools = UIInterfaceMgr::GetEditToolWnd();
    ILayout* layout = UIInterfaceMgr::GetLayout();
    if (tools->GetToolMode() != IEditToolWnd::kCollageMode || !layout || !layout->IsLayoutModified())
        return true;
    const int answer = Ask(text, kLayoutCaption);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        layout->ApplyLayout();
    return true;
}

void CImageEditToolbar::ClearCollageMarks()
{
    IImageBoxList* list = UIInterfaceMgr::EditParts().layoutList;
    ILayoutThumbList* marks = list ? list->GetLayoutThumbList() : nullptr;
    if (!marks)
        return;
    // Marks are found by path, so this has to run while the collage list still holds the photos
    // that were marked.
    for (const std::u16string& path : list->GetPaths())
        marks->SetPhotoUsed(path, false);
}

void CImageEditToolbar::ShowViewer()
{
    SendClick(22, 6);
    UIInterfaceMgr::SendEditCommand(kCmdShowViewer);
}

void CImageEditToolbar::BackToBasket()
{
    // Counted before any check, so a press that is then cancelled is reported too.
    SendClick(22, 7);
    if (!UIInterfaceMgr::GetEditToolWnd() || !UIInterfaceMgr::GetImageEditWindow())
        return;
    if (!ConfirmLeaveCollage(kLeaveLayoutText))
        return;
    // Cleared only after the question, so that cancelling leaves the collage and its marks as they
    // were.
    ClearCollageMarks();
    UIInterfaceMgr::SendEditCommand(kCmdShowEditList);
}

void CImageEditToolbar::StartEditing()
{
    SendClick(25, 2);
    IImageEditWindow* window = UIInterfaceMgr::GetImageEditWindow();
    if (!UIInterfaceMgr::GetEditToolWnd() || !window)
        return;
    if (!ConfirmLeaveCollage(kEditLayoutText))
        return;
    ClearCollageMarks();
    UIInterfaceMgr::ShowMainArea(UIInterfaceMgr::kEditWindowId);
    // The tool window is asked for again after the area switch instead of relying on the earlier
    // check.
    if (IEditToolWnd* tools = UIInterfaceMgr::GetEditToolWnd())
        tools->SetCollageMode(0);
    IBaseThumbList* list = UIInterfaceMgr::GetBaseThumbList();
    if (!list)
        return;
    std::vector<std::u16string> selected;
    list->GetSelectedPaths(selected);
    // With nothing selected the switch to editing still stands; just no photo is loaded.
    if (selected.empty())
        return;
    if (IImageEditWindow* shown = UIInterfaceMgr::GetImageEditWindow())
        shown->LoadPhoto(selected.front());
    // Loading one photo may change the selection, so the full set, copied beforehand, is selected
    // again.
    list->SelectPaths(selected, 1);
}

void CImageEditToolbar::StartCollage()
{
    SendClick(25, 3);
    // Cancel stops before anything has changed. No goes on to the collage without saving the
    // modified photos.
    if (editorlists::CThumbListSyncMgr::GetInstance()->AnyModified()) {
        const int answer = Ask(kModifiedText, kModifiedCaption);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            if (m_saveAll)
                m_saveAll();
            else
                SaveAllModifiedWithDialog();
        }
    }
    IImageBoxList* editList = UIInterfaceMgr::EditParts().editToolList;
    IBaseThumbList* list = editList ? editList->GetBaseThumbList() : nullptr;
    IEditToolWnd* tools = UIInterfaceMgr::GetEditToolWnd();
    if (!list || !tools)
        return;
    // Indexes and paths are both read before SetCollageMode, so the mode switch cannot affect what
    // is carried over.
    std::vector<int> indexes;
    list->GetSelectedIndexes(indexes);
    std::vector<std::u16string> paths;
    list->GetSelectedPaths(paths);
    tools->SetCollageMode(1);
    ILayout* layout = UIInterfaceMgr::GetLayout();
    if (!layout)
        return;
    // Emptied before filling, so no photo of an earlier collage remains; with an empty selection
    // the cells simply stay empty.
    layout->ClearCells();
    // The collage list marks those items; the collage is filled from their photos.
    IImageBoxList* layoutList = UIInterfaceMgr::EditParts().layoutList;
    // Indexes from the edit list are used in the collage list, which is right only while both hold
    // the same photos in the same order.
    if (IBaseThumbList* collageList = layoutList ? layoutList->GetBaseThumbList() : nullptr)
        collageList->SelectIndexes(indexes, 1);
    if (!paths.empty())
        layout->FillCells(paths);
}

LRESULT CImageEditToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    switch (LOWORD(wParam)) {
    case kShowViewer: ShowViewer(); break;
    case kPhotoBasket: BackToBasket(); break;
    case kEdit: StartEditing(); break;
    case kCollage: StartCollage(); break;
    default: break;
    }
    return 0;
}

} // namespace editor
