/*
 * Offers stickers in tabbed grids and adds the clicked one to the photo. SelectTab builds a tab's
 * grid the first time it is opened and afterwards only hides and shows it. A click stores the item
 * and starts a timer, and OnTimer does the adding, with the large picture in place of the
 * thumbnail. An image of the user's own goes in at once, without the timer. Added stickers are
 * then kept by OnOk or withdrawn by OnCancel, and both clear the panel's selection.
 */
#include "ContentDecoSticker.h"

#include "PanelAssets.h"
#include "PanelFiles.h"
#include "PanelHub.h"
#include "xamlui/ZipManager.h"

namespace editor::panels {

namespace {

constexpr char16_t kStickerFolder[] = u"/Assets/Images/editor/sidebar/sticker/";
constexpr char16_t kBannerImage[] = u"/Assets/Images/editor/sidebar/top_area/duruv_banner_01.png";
// The sticker set's own page.
constexpr char16_t kBannerAddress[] = u"https://sticker.velora.example/duruv";
constexpr int kTabHeight = 26;
constexpr int kGridWidth = 230;
constexpr int kGridHeight = 298;

enum StickerStat { kStickerStatOpened = 1, kStickerStatBanner = 2, kStickerStatOwn = 13, kStickerStatOk = 14,
    kStickerStatReset = 15 };

// A run of numbered files: duruv_ from 1 to 253 with 4 digits means duruv_0001.png to
// duruv_0253.png.
struct Series {
    const char16_t* prefix;
    int from, to, digits;
};

// The set ids must rise by one in table order, because OnTimer subtracts the first to get back to
// the table index.
struct StickerSet {
    const char16_t* tabImage;
    int tabWidth;
    int setId;
    const char16_t* folder;
    int tabStat, addStat;
    std::vector<Series> series;
};

// Series appear in the grid in the order written, so in the accessory set C_0009 to C_0051 come
// before C_0001 to C_0008.
const StickerSet kSetTable[ContentDecoSticker::kSets] {
    { u"btn_right_duruv_01.png", 28, 1000, u"duruv/", 3, 4, { { u"duruv_", 1, 253, 4 } } },
    { u"btn_right_word_title_01.png", 57, 1001, u"word/", 5, 6,
        { { u"suneung_msg_", 1, 16, 2 }, { u"peperoday_msg_", 1, 16, 2 }, { u"A_", 1, 75, 4 } } },
    { u"btn_right_character_title_01.png", 51, 1002, u"character/", 7, 8, { { u"B_", 1, 49, 4 } } },
    { u"btn_right_accessory_title_01.png", 51, 1003, u"accessory/", 9, 10,
        { { u"suneung_acc_", 1, 8, 2 }, { u"peperoday_acc_", 1, 8, 2 }, { u"C_", 9, 51, 4 }, { u"C_", 1, 8, 4 } } },
    { u"btn_right_besides_02.png", 50, 1004, u"besides/", 11, 12, { { u"D_", 1, 68, 4 } } },
};

// Pads 7 to 0007 for four digits; a number that is already longer is kept whole.
std::u16string Padded(int n, int digits)
{
    std::u16string text;
    for (char c : std::to_string(n))
        text += static_cast<char16_t>(c);
    while (static_cast<int>(text.size()) < digits)
        text.insert(text.begin(), u'0');
    return text;
}

} // namespace

std::vector<std::u16string> ContentDecoSticker::StickerPaths(int set)
{
    std::vector<std::u16string> paths;
    // A set outside the table gives an empty list instead of a read past its end.
    if (set < 0 || set >= kSets)
        return paths;
    const StickerSet& s = kSetTable[set];
    for (const Series& series : s.series)
        for (int n = series.from; n <= series.to; ++n)
            paths.push_back(kStickerFolder + (s.folder + (series.prefix + Padded(n, series.digits) + u".png")));
    return paths;
}

std::u16string ContentDecoSticker::LargePath(const std::u16string& small)
{
    static constexpr std::u16string_view kSmall = u"/sticker/", kLarge = u"/sticker_large/";
    std::u16string path = small;
    // The search resumes behind the inserted text, so a replaced part is not examined again. A
    // path under /sticker/duruv/ becomes the same path under /sticker_large/duruv/.
    for (size_t at = path.find(kSmall); at != std::u16string::npos; at = path.find(kSmall, at + kLarge.size()))
        path.replace(at, kSmall.size(), kLarge);
    return path;
}

void ContentDecoSticker::BuildControls()
{
    RECT client {};
    GetClientRect(&client);
    const int h = client.bottom;
    CreateImageButton(m_banner, { 0, 0, -1, -1 }, kBanner, kBannerImage);
    m_banner.ShowWindow(SW_HIDE);
    // The size is needed before SelectTab below, which builds the first grid and places it under
    // the banner. The width used is a quarter of the picture's.
    if (CImage* banner = XamlUi::ZipManager::GetInstance()->GetCImage(kBannerImage))
        m_bannerSize = { banner->GetWidth() / 4, banner->GetHeight() };
    // Each tab starts where the one before ends: 0, 28, 85, 136 and 187.
    int x = 0;
    for (int i = 0; i < kSets; ++i) {
        CreateImageButton(m_tabs[static_cast<size_t>(i)], { x, 0, x + kSetTable[i].tabWidth, kTabHeight },
            kFirstTab + i, ContentImage(kSetTable[i].tabImage));
        x += kSetTable[i].tabWidth;
    }
    SelectTab(kFirstTab);
    m_file = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL, 50, h - 62, 120, 13,
        m_hWnd, nullptr, nullptr, nullptr);
    ::SendMessageW(m_file, EM_LIMITTEXT, 260, 0);
    if (Font())
        ::SendMessageW(m_file, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
    ::EnableWindow(m_file, FALSE);
    CreateImageButton(m_search, { 170, h - 65, 207, h - 46 }, kSearch, ContentImage(u"btn_right_search_01.png"));
}

void ContentDecoSticker::BuildGrid(int set)
{
    ImageCustomWnd& grid = m_grids[static_cast<size_t>(set)];
    RECT area { 0, kTabHeight, kGridWidth, kTabHeight + kGridHeight };
    // Only the first set has the banner. Its grid starts lower by the banner's height plus 11
    // while the bottom edge stays, so the grid is shorter than the others.
    if (set == 0) {
        m_banner.SetWindowPos(nullptr, (kGridWidth - m_bannerSize.cx) / 2, area.top + 5, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_banner.ShowWindow(SW_SHOW);
        area.top += m_bannerSize.cy + 11;
    }
    grid.Create(m_hWnd, area, 4);
    // Item ids start again at 0 in each set, so an item is identified only together with its set
    // id.
    int id = 0;
    for (const std::u16string& path : StickerPaths(set))
        grid.AddItem({ kItemSticker, kSetTable[set].setId, id++, path, u"", u"" });
    grid.SetListener(this);
    grid.SetMargins(10, 10);
    grid.SetAutoScrollBar(true);
    grid.Layout();
    AttachGridScroll(m_scrolls[static_cast<size_t>(set)], grid.m_hWnd);
}

void ContentDecoSticker::SelectTab(int id)
{
    const int set = id - kFirstTab;
    for (int i = 0; i < kSets; ++i)
        m_tabs[static_cast<size_t>(i)].SetCheckState(kFirstTab + i == id ? 1 : 0);
    // A value below the first tab means no tab was open yet. The old tab is hidden through its
    // scroll window, and its grid stays built.
    if (m_currentTab >= kFirstTab) {
        const size_t old = static_cast<size_t>(m_currentTab - kFirstTab);
        if (m_scrolls[old].m_hWnd)
            m_scrolls[old].ShowWindow(SW_HIDE);
    }
    m_currentTab = id;
    SendStatistic(kStatDecorate, kSetTable[set].tabStat);
    ImageCustomWnd& grid = m_grids[static_cast<size_t>(set)];
    // Decided before the grid is built: on the first visit the banner has no position yet, and
    // BuildGrid places and shows it.
    m_banner.ShowWindow(set == 0 && grid.m_hWnd ? SW_SHOW : SW_HIDE);
    if (!grid.m_hWnd)
        BuildGrid(set);
    if (m_scrolls[static_cast<size_t>(set)].m_hWnd)
        m_scrolls[static_cast<size_t>(set)].ShowWindow(SW_SHOW);
    grid.ShowWindow(SW_SHOW);
    grid.SetFocus();
}

LRESULT ContentDecoSticker::OnTab(WORD, WORD id, HWND, BOOL&)
{
    SelectTab(id);
    Invalidate(FALSE);
    return 0;
}

// Setting a timer that is already running restarts it, so the second click of a pair only
// postpones the single addition.
void ContentDecoSticker::Remember(ImageItem& item)
{
    m_chosen = &item;
    // Both clicks of a double-click end in one addition, once the timer runs out.
    SetTimer(kAddTimer, kAddDelayMs);
}

void ContentDecoSticker::OnImageSelected(ImageItem& item) { Remember(item); }

void ContentDecoSticker::OnImageDoubleClicked(ImageItem& item)
{
    m_doubleClicked = true;
    Remember(item);
}

LRESULT ContentDecoSticker::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled)
{
    if (id != kAddTimer) {
        // Leaves other timers to the rest of the message handling.
        handled = FALSE;
        return 0;
    }
    // A window timer repeats until it is killed, and the sticker would be added again and again.
    KillTimer(kAddTimer);
    ISticker* sticker = PanelHub::GetSticker();
    // ResetPanel does not stop the timer but clears m_chosen, so a click still waiting at a reset
    // adds nothing.
    if (IsEditable() != 1 || !sticker || !m_chosen)
        return 0;
    m_doubleClicked = false;
    sticker->AddSticker(LargePath(m_chosen->Info().picture));
    // An accessory item carries 1003, which gives index 3 and so the statistic code 10.
    const int set = m_chosen->Info().value - kSetTable[0].setId;
    if (set >= 0 && set < kSets)
        SendStatistic(kStatDecorate, kSetTable[set].addStat);
    return 0;
}

// The path is used as given, without LargePath, since a user's file has no large counterpart.
void ContentDecoSticker::AddOwnImage(const std::u16string& path)
{
    ::SetWindowTextW(m_file, path.c_str());
    if (ISticker* sticker = PanelHub::GetSticker())
        sticker->AddSticker(path);
    SendStatistic(kStatDecorate, kStickerStatOwn);
}

LRESULT ContentDecoSticker::OnSearch(WORD, WORD, HWND, BOOL&)
{
    if (std::optional<std::u16string> path = ChooseImageFile(m_search.m_hWnd))
        AddOwnImage(*path);
    return 0;
}

LRESULT ContentDecoSticker::OnBanner(WORD, WORD, HWND, BOOL&)
{
    // Sent before the page is opened, so a click counts even if opening fails.
    SendStatistic(kStatDecorate, kStickerStatBanner);
    if (!OpenWebPage(kBannerAddress))
        ShowPanelMessageBox(m_messageBox, m_hWnd, u"웹 페이지를 열지 못했습니다.", u"", MB_OK | MB_ICONERROR);
    return 0;
}

std::u16string ContentDecoSticker::FileText() const
{
    const int length = ::GetWindowTextLengthW(m_file);
    // One unit more than the text, for the terminator the call writes; the resize below drops it
    // again.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    ::GetWindowTextW(m_file, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

void ContentDecoSticker::ResetPanel()
{
    // Tabs never opened have no grid window yet and are skipped.
    for (ImageCustomWnd& grid : m_grids)
        if (grid.m_hWnd) {
            grid.SelectIndex(-1);
            grid.Invalidate(FALSE);
            grid.UpdateWindow();
        }
    ::SetWindowTextW(m_file, u"");
    m_chosen = nullptr;
    m_doubleClicked = false;
    Invalidate(FALSE);
    UpdateWindow();
}

void ContentDecoSticker::PaintContent(HDC dc)
{
    RECT client {};
    GetClientRect(&client);
    const int h = client.bottom;
    if (BannerShown() && m_currentTab >= kFirstTab) {
        const RECT frame = GetChildRectInClient(m_scrolls[static_cast<size_t>(m_currentTab - kFirstTab)].m_hWnd);
        DrawBottomSeparator(dc, frame.top - 1);
    }
    DrawBottomSeparator(dc, h - 75);
    DrawZipImage(dc, ContentImage(u"img_right_pc_title_01.png"), 18, h - 60);
    RECT field = GetChildRectInClient(m_file);
    // The field has no border of its own, so one is drawn around it. Growing 13 pixels of height
    // by 3 on each side gives 19, the height of the search button beside it.
    InflateRect(&field, 1, 3);
    HBRUSH brush = CreateSolidBrush(RGB(0xA7, 0xA7, 0xA7));
    FrameRect(dc, &field, brush);
    // The brush was created for this paint, and without the deletion each repaint would leak one.
    DeleteObject(brush);
}

void ContentDecoSticker::OnOk(bool fromButton)
{
    ISticker* sticker = PanelHub::GetSticker();
    if (IsEditable() == 1 && sticker) {
        sticker->ApplySticker();
        // Only after the stickers were applied; if that was not possible, the selection stays.
        ResetPanel();
    }
    SendStatistic(kStatDecorate, kStickerStatOk, fromButton);
}

void ContentDecoSticker::OnCancel(bool fromButton)
{
    ISticker* sticker = PanelHub::GetSticker();
    if (IsEditable() == 1 && sticker)
        sticker->CancelSticker();
    // The panel is cleared even when there were no stickers to withdraw.
    ResetPanel();
    SendStatistic(kStatDecorate, kStickerStatReset, fromButton);
}

void ContentDecoSticker::OnActivate(bool opened, bool byUser)
{
    if (IsEditable() == 0) {
        ResetPanel();
        return;
    }
    IToolLayerController* tools = PanelHub::GetToolLayerController();
    if (!tools)
        return;
    // Other tools are cleared before the sticker panel starts. OnCancel then drops stickers not
    // yet applied, on closing as well as opening.
    tools->ClearTools();
    SendStatistic(kStatDecorate, kStickerStatOpened, opened && byUser);
    OnCancel(false);
}

void ContentDecoSticker::OnImageLoaded(const ImageFileInfo&)
{
    if (IsLive())
        ResetPanel();
}

void ContentDecoSticker::ResetWhenShown()
{
    // A hidden panel needs no reset here, because OnActivate clears it when it is opened.
    if (m_hWnd && IsWindowVisible() && IsEditable() != 0)
        ResetPanel();
}

} // namespace editor::panels
