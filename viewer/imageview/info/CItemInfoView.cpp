/*
 * Gathers facts about the shown photo, a selection or a folder and paints them as a scrollable
 * side panel. The event methods at the end take what the hosting window reports, clear the old
 * item with Reset, fill the view's fields and finish with Refresh. Refresh reads the EXIF values,
 * turns the fields into display texts and has the layout measured by painting the page off screen.
 * WM_PAINT runs the same painting routine, which also records where the star and the path lie for
 * the mouse and edit control code. The favourites store and the cloud path rules are held once per
 * process, so all views share them.
 */
#include "imageview/info/CItemInfoView.h"
#include "SkinPaint.h"

#include "core/app/UiTextTable.h"
#include "common/text/AppText.h"
#include "content/bitmap/IZPBitmap.h"
#include "content/bitmap/ZPExifTexts.h"
#include "content/folders/CZPContentBase.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "gdiplus.h"
#include "imageview/info/ExifReader.h"
#include "suitelists/ContentPath.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace viewer {

using namespace common;

using namespace skin;

using namespace content;

using namespace suitelists;

namespace {

constexpr COLORREF kOutline = RGB(58, 61, 71);
constexpr COLORREF kPanel = RGB(52, 55, 65);
constexpr COLORREF kGroove = RGB(33, 35, 42);
constexpr COLORREF kLabel = RGB(174, 175, 179);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kMargin = 14;
constexpr int kTitleHeight = 33;
constexpr int kStarSize = 17;
constexpr int kLineStep = 20;
// Longest folder title kept, in UTF-16 units; FolderTitle's buffer adds one more for the
// terminator.
constexpr size_t kMaxTitle = 520;
constexpr char16_t kCloseImage[] = u"/Assets/Images/Main/NaviLayer/btn_Left_close_01.png";
constexpr char16_t kStarOffImage[] = u"/Assets/Images/Main/NaviLayer/btn_inforight_star_01.png";
constexpr char16_t kStarOnImage[] = u"/Assets/Images/Main/NaviLayer/btn_inforight_star_02.png";

// Returns a reference to the pointer so that SetFavoriteStore can assign through it. It is null
// until then, and the store is not owned here.
FavoriteMarkStore*& FavoriteStore()
{
    static FavoriteMarkStore* store = nullptr;
    return store;
}

// Both functions are empty until SetCloudPathRules runs. Calling an empty std::function throws, so
// callers test each one first.
CloudPathRules& CloudRules()
{
    static CloudPathRules rules;
    return rules;
}

std::u16string Text(std::u16string_view key)
{
    return UiTextTable::GetInstance()->GetText(key);
}

// The decimal text holds only ASCII digits and perhaps a minus sign, so each char widens directly
// to one UTF-16 unit.
std::u16string Number(long long value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Sums four kinds of entry: 8 photos and 1 subfolder give 9. Entries of other kinds are left out,
// so the sum can be lower than the folder's own count.
int CountOfListedKinds(CZPFolder* folder)
{
    return folder->GetCountOfKind(kKindPhoto) + folder->GetCountOfKind(kKindFolder)
        + folder->GetCountOfKind(kKindArchivePhoto) + folder->GetCountOfKind(kKindArchive);
}

// An archive is titled with its own name, cut to kMaxTitle; a null name gives an empty title.
// Other folders write their display name into the buffer.
std::u16string FolderTitle(CZPFolder* folder)
{
    if (folder->GetKind() == kKindArchive) {
        std::u16string name = folder->GetName() ? folder->GetName() : u"";
        if (name.size() > kMaxTitle)
            name.resize(kMaxTitle);
        return name;
    }
    WCHAR buffer[kMaxTitle + 1] {};
    folder->GetDisplayName(buffer);
    return buffer;
}

// Loads a folder at most once. The value that Load hands back through its argument is not used.
void EnsureLoaded(CZPFolder* folder)
{
    if (!folder->IsLoaded()) {
        int32_t hidden = 0;
        folder->Load(hidden);
    }
}

// The pixel size the photo's content has recorded, when it has one.
bool RecordedSize(IZPContentBase* content, int& width, int& height)
{
    // A dynamic_cast of null yields null, so a null content simply answers false. On false, width
    // and height keep what the caller put there.
    auto* photo = dynamic_cast<CZPPhotoContent*>(content);
    if (!photo || photo->GetImageWidth() <= 0 || photo->GetImageHeight() <= 0)
        return false;
    width = photo->GetImageWidth();
    height = photo->GetImageHeight();
    return true;
}

// Zero in both halves stands for no time at all; SetFileTime then drops the detail lines.
bool IsZeroTime(const FILETIME& time)
{
    return time.dwLowDateTime == 0 && time.dwHighDateTime == 0;
}

} // namespace

void SetFavoriteStore(FavoriteMarkStore* store)
{
    FavoriteStore() = store;
}

void SetCloudPathRules(CloudPathRules rules)
{
    CloudRules() = std::move(rules);
}

// Reset fetches the placeholder texts, so the text table must be usable before a view is
// constructed.
CItemInfoView::CItemInfoView()
{
    m_font.Acquire(8, FW_NORMAL, 0);
    m_severalFont.Acquire(8, FW_NORMAL, 0);
    m_titleFont.Acquire(10, FW_BOLD, 0);
    Reset();
}

CItemInfoView::~CItemInfoView()
{
    // Destroying the window here lets WM_DESTROY still reach this object, which frees the panel
    // brush in OnDestroy.
    if (m_hWnd)
        DestroyWindow();
}

// As long as no rules are installed, no path counts as a cloud path.
bool CItemInfoView::IsCloudPath(const std::u16string& path) const
{
    return CloudRules().isInCacheFolder && CloudRules().isInCacheFolder(path);
}

std::u16string CItemInfoView::ShownPath() const
{
    // Without a display rule a cloud path falls through to the plain form below, where "a\b.jpg"
    // becomes "a/b.jpg".
    if (m_cloudFile && CloudRules().toDisplayPath)
        return CloudRules().toDisplayPath(m_path);
    // Contents join their paths with backslashes; the user sees the system's own separator.
    std::u16string shown = m_path;
    std::replace(shown.begin(), shown.end(), u'\\', u'/');
    return shown;
}

void CItemInfoView::SetBottomOutline(int flag)
{
    m_bottomOutline = flag;
    if (m_hWnd)
        Invalidate(FALSE);
}

// Only stores the text; the panel shows it after Refresh. Refresh may replace a tag or memo with
// the photo's EXIF keywords or comment, and a title when several items are counted. Unknown kinds
// are ignored.
void CItemInfoView::SetText(int kind, const std::u16string& text)
{
    switch (kind) {
    case kTitle: m_title = text; break;
    case kPath: m_path = text; break;
    case kDate: m_date = text; break;
    case kTag: m_tag = text; break;
    case kMemo: m_memo = text; break;
    default: break;
    }
}

// Stores a number for the next Refresh. An item count above 1 makes ComposeTexts treat the panel
// as a multiple selection unless the mode is folder.
void CItemInfoView::SetValue(int kind, int value)
{
    switch (kind) {
    case kWidth: m_width = value; break;
    case kHeight: m_height = value; break;
    case kItemCount: m_itemCount = value; break;
    case kFavorite: m_favorite = value; break;
    default: break;
    }
}

// Clears what belongs to one item. The scroll position, the folder reference, the list position
// and the cloud flag survive, so a caller that needs another cloud flag sets it itself.
void CItemInfoView::Reset()
{
    m_mode = kModeNone;
    m_title.clear();
    m_path.clear();
    m_date.clear();
    for (std::u16string* text :
        { &m_exifText, &m_camera, &m_metering, &m_exposureMode, &m_exposureTime, &m_iso, &m_focalLength, &m_fNumber })
        text->clear();
    // Tag and memo start as their "empty" texts, not as empty strings. ComposeTexts compares
    // against the same texts to tell whether a real value is present.
    m_tag = Text(u"INFOVIEW_TAG_EMPTY");
    m_memo = Text(u"INFOVIEW_MEMO_EMPTY");
    m_width = m_height = m_itemCount = m_favorite = 0;
    m_size = 0;
    m_starHover = m_starPressed = 0;
    m_exifRead = m_tagPresent = m_memoPresent = m_exifPresent = 0;
    m_noDetails = 0;
    m_tagRect = m_memoRect = m_exifRect = m_pathRect = {};
    m_content.Release();
}

// A zero time sets m_noDetails, which makes PaintPage stop below the title. Nothing here clears
// the flag again, so this has to run after Reset, which does.
void CItemInfoView::SetFileTime(const FILETIME& time)
{
    if (IsZeroTime(time))
        m_noDetails = 1;
    WCHAR text[64] {};
    FormatFileTime(time, text, 64);
    m_date = text;
}

void CItemInfoView::SetPhotoDate(const FILETIME& fileTime)
{
    // The file time goes in first as the fallback; the shot date replaces it only when the file
    // yields one. m_path must be set before this call.
    SetFileTime(fileTime);
    ZPDateTime shot {};
    if (m_path.empty() || !ShotDateOfFile(m_path.c_str(), &shot))
        return;
    char text[64];
    // Zero padding keeps the width fixed, as in "2021.03.05 09:07:02". The result is ASCII, so it
    // can be widened char by char.
    std::snprintf(text, sizeof text, "%04d.%02d.%02d %02d:%02d:%02d", shot.year, shot.month, shot.day, shot.hour,
        shot.minute, shot.second);
    m_date.assign(text, text + std::strlen(text));
}

// Any stored value above 0 lights the star; no store, no path or a value of 0 leaves it off.
// m_path must already hold the new item's path.
void CItemInfoView::UpdateFavoriteStar()
{
    FavoriteMarkStore* store = FavoriteStore();
    m_favorite = store && !m_path.empty() && store->GetImportant(m_path) > 0 ? 1 : 0;
    // The hover flag rests at the favourite state, so the star shows the record until the mouse is
    // over it.
    m_starHover = m_favorite;
}

// Brings the panel in line with the fields, so callers fill them all first. The texts are composed
// even without a window; only the repaint needs one.
void CItemInfoView::Refresh()
{
    if (m_content && !m_path.empty()) {
        // The reader is one shared object, so its summary is fetched right after this read, before
        // another read can replace it. Items without a content or a path skip EXIF and keep the
        // flag that Reset cleared.
        m_exifRead = infoview::ExifReader::GetInstance()->Read(m_path.c_str(), 1);
        if (m_exifRead == 1)
            ReadExif();
    }
    ComposeTexts();
    if (m_hWnd) {
        Invalidate(FALSE);
        // Paints at once instead of waiting until the message queue runs empty.
        UpdateWindow();
    }
}

void CItemInfoView::ReadExif()
{
    using namespace infoview;
    const ExifSummary summary = ExifReader::GetInstance()->GetSummary();
    for (std::u16string* text :
        { &m_exifText, &m_camera, &m_metering, &m_exposureMode, &m_exposureTime, &m_iso, &m_focalLength, &m_fNumber })
        text->clear();
    const std::u16string make = summary.TextByTag(exiftag::kMake);
    const std::u16string model = summary.TextByTag(exiftag::kModel);
    // Make and model are joined with a space; without a make the model stands alone.
    m_camera = make.empty() ? model : make + u" " + model;
    m_exposureTime = summary.TextByTag(exiftag::kExposureTime);
    m_iso = summary.TextByTag(exiftag::kIsoSpeed);
    const std::u16string focal = summary.TextByTag(exiftag::kFocalLength);
    // A value of 50 becomes "50 mm". The test matters beyond looks: a lone " mm" would count as a
    // value below and keep the "no EXIF" text away.
    if (!focal.empty())
        m_focalLength = focal + u" mm";
    m_fNumber = summary.TextByTag(exiftag::kFNumber);
    // The "no EXIF" text is set only when all seven values are empty. PaintPage compares against
    // it to choose between one line and the table of values.
    if (m_camera.empty() && m_metering.empty() && m_exposureMode.empty() && m_exposureTime.empty() && m_iso.empty()
        && m_focalLength.empty() && m_fNumber.empty())
        m_exifText = Text(u"INFOVIEW_EXIF_EMPTY");
    const std::u16string keywords = summary.TextByTag(exiftag::kXPKeywords);
    const std::u16string comment = summary.TextByTag(exiftag::kXPComment);
    // An absent keyword or comment field leaves the existing text, normally the placeholder from
    // Reset.
    if (!keywords.empty())
        m_tag = keywords;
    if (!comment.empty())
        m_memo = comment;
}

// Chooses the size line from the item count and the mode, then lays the panel out. The order of
// the cases matters: a folder with many entries must be caught before a count above 1 is read as a
// multiple selection.
void CItemInfoView::ComposeTexts()
{
    const std::u16string size = FormatFileSizeText(m_size, TRUE);
    const std::u16string s = Text(u"INFOVIEW_SIZE");
    const std::u16string p = Text(u"INFOVIEW_TOTAL_PREFIX");
    const std::u16string q = Text(u"INFOVIEW_TOTAL_POSTFIX");
    const std::u16string n = Text(u"INFOVIEW_SELECTED_ITEM");
    // For 12 items this reads prefix, " 12", postfix, " / ", the size label and the size.
    const std::u16string totals = p + u" " + Number(m_itemCount) + q + u" / " + s + u" " + size;
    if (m_itemCount > 1 && m_mode == kModeFolder) {
        m_sizeLine = totals;
        m_details = 1;
    } else if (m_itemCount > 1) {
        // This is where the several mode arises: the selection event leaves the mode at none and
        // passes only the count.
        m_mode = kModeSeveral;
        m_title = Number(m_itemCount) + n;
        m_sizeLine = s + u" " + size;
        m_details = 0;
    } else if (m_mode == kModeFolder) {
        // Reached with a count of 1 or less. An archive then shows its size alone, while a plain
        // folder still shows the totals. Without m_folder the item is treated as a plain folder.
        const bool zip = m_folder && m_folder->GetKind() == kKindArchive;
        m_sizeLine = zip ? s + u" " + size : totals;
        m_details = 1;
    } else {
        // Covers photos, for example "4000x3000 / " and the size, and also the empty panel whose
        // mode is none.
        m_sizeLine = Number(m_width) + u"x" + Number(m_height) + u" / " + s + u" " + size;
        m_exifPresent = m_exifText != Text(u"INFOVIEW_EXIF_EMPTY") ? 1 : 0;
        m_tagPresent = m_tag != Text(u"INFOVIEW_TAG_EMPTY") ? 1 : 0;
        m_memoPresent = m_memo != Text(u"INFOVIEW_MEMO_EMPTY") ? 1 : 0;
        m_details = 1;
    }
    UpdateLayout();
}

// Draws from top to bottom with y as the running position, and answers a height that does not
// depend on the scroll position. As a side effect it stores the star, path, tag, memo and EXIF
// rectangles in client coordinates, so they are valid only for the scroll position painted last.
int CItemInfoView::PaintPage(HDC dc, const RECT& client)
{
    RECT frame = client;
    // A scroll position of 40 puts the top of the page at -40; everything below is placed relative
    // to this frame.
    OffsetRect(&frame, 0, -m_scroll);
    auto fill = [&](RECT r, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    };
    // The three fills are nested to leave thin borders. For a client 300 wide, column 0 stays
    // black, columns 1 and 299 take the outline colour and the panel covers 2 to 298.
    fill(frame, RGB(0, 0, 0));
    RECT outline = frame;
    outline.left += 1;
    if (m_bottomOutline)
        outline.bottom -= 1;
    fill(outline, kOutline);
    fill({ outline.left + 1, outline.top + 1, outline.right - 1, outline.bottom }, kPanel);
    SetBkMode(dc, TRANSPARENT);

    // The font found in the DC is kept and selected again before either return, so none of the
    // view's fonts stays selected in it.
    HGDIOBJ oldFont = SelectObject(dc, m_font.Get() ? HGDIOBJ(m_font.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    const int textHeight = metrics.tmHeight;

    // Title and star.
    const int titleLeft = m_mode == kModePhoto ? 31 : kMargin;
    RECT title { frame.left + titleLeft, frame.top, frame.right - 19, frame.top + kTitleHeight };
    SelectObject(dc,
        m_mode == kModeSeveral ? (m_severalFont.Get() ? HGDIOBJ(m_severalFont.Get()) : GetStockObject(DEFAULT_GUI_FONT))
                               : (m_titleFont.Get() ? HGDIOBJ(m_titleFont.Get()) : GetStockObject(DEFAULT_GUI_FONT)));
    SetTextColor(dc, kWhite);
    DrawTextW(
        dc, m_title.c_str(), int(m_title.size()), &title, DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, m_font.Get() ? HGDIOBJ(m_font.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    // Starts inside the title band on purpose: the first groove adds 9, so its two lines fall on
    // rows 32 and 33, just at the end of the 33 high band.
    int y = frame.top + 23;
    // Emptied first, so that outside photo mode no point hits the star and clicks do nothing.
    m_starRect = {};
    if (m_mode == kModePhoto) {
        m_starRect
            = { frame.left + kMargin, frame.top + 10, frame.left + kMargin + kStarSize, frame.top + 10 + kStarSize };
        const CGDIPImageList& stars = (m_favorite || m_starHover) ? m_starOn : m_starOff;
        if (CGDIPImage* star = stars[0])
            star->Draw(dc, m_starRect.left, m_starRect.top);
    }
    // Without a usable date the page ends below the title, with a height of 28 (23 + 5).
    if (m_noDetails) {
        SelectObject(dc, oldFont);
        return y + 5 - frame.top;
    }

    // A dark line with a lighter one under it looks engraved. It moves y on by 11, past both
    // lines.
    auto groove = [&]() {
        fill({ frame.left + 1, y + 9, frame.right, y + 10 }, kGroove);
        fill({ frame.left + 1, y + 10, frame.right, y + 11 }, kOutline);
        y += 11;
    };
    // One line of text, cut with an ellipsis when too wide. With a text height of 13 and a gap of
    // 8, y moves on by 21.
    auto line = [&](const std::u16string& text, int gap, COLORREF colour) {
        RECT r { frame.left + kMargin, y + gap, frame.right - kMargin, y + gap + textHeight };
        SetTextColor(dc, colour);
        DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        y += gap + textHeight;
    };
    // Wrapped text. The string is first measured as a single line, and the number of lines is
    // estimated from that width; `keep`, when given, receives the rectangle used.
    auto block = [&](const std::u16string& text, RECT* keep) {
        RECT measure { 0, 0, 0, 0 };
        DrawTextW(
            dc, text.c_str(), int(text.size()), &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        // At least 1, because a panel narrower than its margins would otherwise make the division
        // below divide by zero or a negative number.
        const int width = std::max<int>(1, frame.right - 9 - (frame.left + kMargin));
        // Text 450 wide in a column of 200 gives 450 / 200 + 1 = 3 lines. With a text height of 13
        // the block then ends at y + 3 * 15 + 4, that is y + 49.
        const int lines = int(measure.right - measure.left) / width + 1;
        RECT r { frame.left + kMargin, y + 6, frame.right - 9, y + lines * (textHeight + 2) + 4 };
        SetTextColor(dc, kWhite);
        DrawTextW(dc, text.c_str(), int(text.size()), &r,
            DT_WORDBREAK | DT_EXTERNALLEADING | DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS);
        if (keep)
            *keep = r;
        y = r.bottom;
    };
    auto section = [&](std::u16string_view label, const std::u16string& value, RECT* keep) {
        line(Text(label), 8, kLabel);
        block(value, keep);
    };

    groove();
    // Cloud files show neither size nor date; the two grooves are drawn all the same.
    if (!m_cloudFile) {
        line(m_sizeLine, 8, kWhite);
        line(m_date, 6, kWhite);
    }
    groove();
    if (m_mode == kModePhoto) {
        // UpdateLayout lays the read-only edit control over this rectangle with the same text,
        // which makes the path selectable.
        section(u"INFOVIEW_PATH", ShownPath(), &m_pathRect);
        if (m_exifRead) {
            groove();
            section(u"INFOVIEW_TAG", m_tag, &m_tagRect);
            groove();
            section(u"INFOVIEW_MEMO", m_memo, &m_memoRect);
            groove();
            line(Text(u"INFOVIEW_EXIF"), 8, kLabel);
            if (m_exifText == Text(u"INFOVIEW_EXIF_EMPTY")) {
                block(m_exifText, &m_exifRect);
            } else {
                // Rows without a value are skipped, so the table shrinks to what the photo offers.
                // The camera row is recognised by the address of its string and gets two tabs
                // instead of one.
                const std::pair<const char16_t*, const std::u16string*> rows[] = { { u"INFOVIEW_CAMERA", &m_camera },
                    { u"INFOVIEW_METERINGMODE", &m_metering }, { u"INFOVIEW_EXPOSUREMODE", &m_exposureMode },
                    { u"INFOVIEW_EXPOSURETIME", &m_exposureTime }, { u"INFOVIEW_ISOSPEED", &m_iso },
                    { u"INFOVIEW_FOCALLENGTH", &m_focalLength }, { u"INFOVIEW_FNUMBER", &m_fNumber } };
                const int top = y;
                for (const auto& [label, value] : rows) {
                    if (value->empty())
                        continue;
                    const std::u16string tabs = value == &m_camera ? u"\t\t" : u"\t";
                    block(Text(label) + tabs + *value, nullptr);
                }
                m_exifRect = { frame.left + kMargin, top, frame.right - 9, y };
            }
        }
    } else if (m_mode == kModeSeveral) {
        section(u"INFOVIEW_TAG", m_tag, &m_tagRect);
        groove();
        section(u"INFOVIEW_MEMO", m_memo, &m_memoRect);
    } else if (m_mode == kModeFolder) {
        section(u"INFOVIEW_PATH", ShownPath(), &m_pathRect);
    }
    SelectObject(dc, oldFont);
    return y + 5 - frame.top;
}

// Measures by painting into a scratch bitmap, then fits the scroll bar, the path control and the
// close button to the result. It has to run after each change of text, size or scroll position.
void CItemInfoView::UpdateLayout()
{
    if (!m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    HDC screen = ::GetDC(m_hWnd);
    HDC scratch = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    HGDIOBJ old = SelectObject(scratch, bitmap);
    m_contentHeight = PaintPage(scratch, client);
    // The page may have become shorter. With a height of 700 in a client of 500 the position may
    // be at most 200; a page that fits goes back to 0.
    m_scroll = std::max(0, std::min<int>(m_scroll, m_contentHeight - client.bottom));
    // Painted again at the position kept, so the rectangles match what shows.
    m_contentHeight = PaintPage(scratch, client);
    // A bitmap must be out of the DC before it can be deleted.
    SelectObject(scratch, old);
    DeleteObject(bitmap);
    DeleteDC(scratch);
    ::ReleaseDC(m_hWnd, screen);

    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = m_contentHeight;
    // The extra 1 matches the inclusive range: the largest position is nMax - nPage + 1, so 700 -
    // 501 + 1 = 200, the same limit as the clamp above.
    info.nPage = UINT(client.bottom + 1);
    info.nPos = m_scroll;
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);

    if (m_pathEdit) {
        // Reset empties the path rectangle and only photo and folder pages fill it again, so an
        // empty one means that no path is drawn. The control is hidden then, or it would cover
        // other text.
        if (!m_details || m_noDetails || IsRectEmpty(&m_pathRect)) {
            ::SetWindowTextW(m_pathEdit, u"");
            ::ShowWindow(m_pathEdit, SW_HIDE);
        } else {
            const std::u16string shown = ShownPath();
            ::SetWindowTextW(m_pathEdit, shown.c_str());
            ::SetWindowPos(m_pathEdit, nullptr, m_pathRect.left, m_pathRect.top, m_pathRect.right - m_pathRect.left,
                m_pathRect.bottom - m_pathRect.top, SWP_NOZORDER | SWP_SHOWWINDOW);
        }
    }
    if (m_close.m_hWnd) {
        const int w = m_close.GetStateWidth();
        // The button is square and moves with the page, hence the scroll position in its top.
        m_close.SetWindowPos(nullptr, client.right - w - 6, 10 - m_scroll, w, w, SWP_NOZORDER);
    }
}

LRESULT CItemInfoView::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The parent becomes the owner, which replaces one given to SetOwner before the window
    // existed. It receives the close message and the focus.
    m_owner = ::GetParent(m_hWnd);
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    RECT none {};
    if (m_close.Create(m_hWnd, &none, u"", WS_CHILD | WS_VISIBLE, 0, kCloseId))
        m_close.SetImage(package->GetCImage(kCloseImage), Gdiplus::ImageFormatPNG, 4);
    // Created hidden and without size; UpdateLayout places and shows it once there is a path.
    m_pathEdit = CreateWindowExW(0, u"EDIT", u"",
        WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY
            | ES_WANTRETURN,
        0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
    if (m_pathEdit && m_font.Get())
        ::SendMessageW(m_pathEdit, WM_SETFONT, WPARAM(m_font.Get()), 0);
    m_panelBrush = CreateSolidBrush(kPanel);
    m_starOff.Create(package->GetCImage(kStarOffImage), Gdiplus::ImageFormatPNG, 4);
    m_starOn.Create(package->GetCImage(kStarOnImage), Gdiplus::ImageFormatPNG, 4);
    // GetEvent answers null before this point. Creating the window again replaces the object, so
    // pointers obtained earlier must not be kept across that.
    m_event = std::make_unique<CItemInfoViewEvent>(this);
    return 0;
}

// The edit control is a child and goes down with the window, so only its handle is dropped.
// Leaving the message unhandled lets the default processing go on.
LRESULT CItemInfoView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_panelBrush)
        DeleteObject(m_panelBrush);
    m_panelBrush = nullptr;
    m_pathEdit = nullptr;
    handled = FALSE;
    return 0;
}

LRESULT CItemInfoView::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    // Drawn into a buffer of the client area, copied out when `paint` goes.
    CSkinPaint paint(m_hWnd);
    const RECT client = paint.client();
    HDC memory = paint.dc();
    PaintPage(memory, client);
    return 0;
}

// Erases nothing on screen, since OnPaint delivers the whole client area from its buffer. It only
// prepares a panel-coloured picture for the close button to take its background from.
LRESULT CItemInfoView::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1));
    HGDIOBJ old = SelectObject(memory, bitmap);
    FillRect(memory, &client, m_panelBrush);
    if (m_close.m_hWnd)
        m_close.CreateBackgroundDC(memory);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ::ReleaseDC(m_hWnd, screen);
    return 0;
}

LRESULT CItemInfoView::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    // A new width changes how many lines the wrapped texts need, so the height has to be measured
    // again.
    UpdateLayout();
    return 0;
}

LRESULT CItemInfoView::OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    // The same page size as UpdateLayout gives the scroll bar, so both reach the same last
    // position.
    const int page = client.bottom + 1;
    const int maximum = m_contentHeight;
    int position = m_scroll;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: position -= kLineStep; break;
    case SB_LINEDOWN: position += kLineStep; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBPOSITION:
    // A nonzero lParam is taken as the full position; otherwise the high word of wParam serves,
    // which carries only 16 bits.
    case SB_THUMBTRACK: position = lParam ? int(lParam) : int(short(HIWORD(wParam))); break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = maximum; break;
    default: break;
    }
    // Requests may overshoot, as SB_BOTTOM does by asking for the full height; this brings them
    // back into range, 0 to 200 for a height of 700 and a client of 500.
    m_scroll = std::max(0, std::min(position, maximum - page + 1));
    UpdateLayout();
    Invalidate(FALSE);
    return 0;
}

LRESULT CItemInfoView::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { short(LOWORD(lParam)), short(HIWORD(lParam)) };
    // Off the star the flag returns to the favourite state, not to 0, so a marked photo keeps its
    // lit star. The star is repainted only when the flag changes.
    const int hover = PtInRect(&m_starRect, p) ? 1 : m_favorite;
    if (hover != m_starHover) {
        m_starHover = hover;
        InvalidateRect(&m_starRect, FALSE);
    }
    return 0;
}

LRESULT CItemInfoView::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { short(LOWORD(lParam)), short(HIWORD(lParam)) };
    // The press is only noted here; the star changes when the button is released over it.
    if (PtInRect(&m_starRect, p))
        m_starPressed = 1;
    SetFocus();
    return 0;
}

LRESULT CItemInfoView::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { short(LOWORD(lParam)), short(HIWORD(lParam)) };
    if (!m_starPressed)
        return 0;
    // Cleared before the other tests, so releasing the button away from the star cancels the
    // click.
    m_starPressed = 0;
    FavoriteMarkStore* store = FavoriteStore();
    // Without the favourites records nothing could be kept: the star stays as it is.
    if (!store || !PtInRect(&m_starRect, p) || m_path.empty())
        return 0;
    // The record is read afresh rather than taken from m_favorite, which may be out of date if it
    // was changed elsewhere. A stored 1 turns into 0, and 0 into 1.
    const int important = store->GetImportant(m_path) > 0 ? 1 : 0;
    m_favorite = important ? 0 : 1;
    m_starHover = m_favorite;
    store->SetImportant(m_path, m_favorite);
    InvalidateRect(&m_starRect, FALSE);
    return 0;
}

LRESULT CItemInfoView::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&)
{
    // Taking the focus triggers OnFocus, which passes it on to the owner.
    SetFocus();
    return 0;
}

LRESULT CItemInfoView::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // The request is posted, not sent, so this handler returns before the owner acts on it.
    if (LOWORD(wParam) == kCloseId) {
        ::PostMessageW(m_owner, kMsgClose, 0, 0);
        return 0;
    }
    handled = FALSE;
    return 0;
}

// A read-only edit control asks for its colours with this message, not with WM_CTLCOLOREDIT. The
// returned brush stays the view's own and must live as long as the control paints with it.
LRESULT CItemInfoView::OnCtlColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (HWND(lParam) != m_pathEdit) {
        handled = FALSE;
        return 0;
    }
    HDC dc = HDC(wParam);
    SetBkColor(dc, kPanel);
    SetTextColor(dc, kWhite);
    return LRESULT(m_panelBrush);
}

LRESULT CItemInfoView::OnFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    // The panel keeps no focus of its own; losing it needs nothing (handing it on from there
    // would bounce between the two windows).
    if (m_owner && m_owner != m_hWnd && ::IsWindow(m_owner))
        ::SetFocus(m_owner);
    return 0;
}

// ---- events ---------------------------------------------------------------------------------------

void CItemInfoViewEvent::OnChangeImageViewLayer(const InfoShownPhoto* photo)
{
    CItemInfoView& v = *m_view;
    // A hidden panel drops the event and keeps its old data until another event arrives while it
    // is visible.
    if (!photo || !v.m_hWnd || !v.IsWindowVisible())
        return;
    v.m_cloudFile = 0;
    v.m_noDetails = 0;
    // A content's own path takes precedence over the one handed over with the photo.
    const std::u16string path = photo->content ? ContentFullPath(photo->content) : photo->path;
    const int cloud = v.IsCloudPath(path) ? 1 : 0;
    v.Reset();
    v.m_cloudFile = cloud;
    v.m_mode = CItemInfoView::kModePhoto;
    v.m_path = path;
    v.m_width = photo->width;
    v.m_height = photo->height;
    // A page whose picture is not decoded yet (the photo window coming back from full screen)
    // knows no size: the one its content recorded stands in, never "0x0".
    if (v.m_width <= 0 || v.m_height <= 0)
        RecordedSize(photo->content, v.m_width, v.m_height);
    v.m_size = photo->content ? ULONGLONG(photo->content->GetFileSize()) : 0;
    // A count of 1 keeps ComposeTexts in its photo case.
    v.m_itemCount = 1;
    v.m_content = photo->content;
    v.UpdateFavoriteStar();
    if (photo->content)
        v.SetPhotoDate(photo->content->GetLastWriteTime());
    v.m_title = photo->content && photo->content->GetName() ? std::u16string(photo->content->GetName()) : photo->name;
    v.Refresh();
}

void CItemInfoViewEvent::OnSelectContentChanged(
    CZPFolder* folder, IZPContentBase* content, int position, int selected, int, int, ULONGLONG totalSize)
{
    // Three cases follow: no content shows the folder itself, one selected item shows that item,
    // and any other count shows only totals.
    CItemInfoView& v = *m_view;
    if (!v.m_hWnd || !v.IsWindowVisible())
        return;
    v.m_cloudFile = 0;
    v.m_noDetails = 0;
    if (!content) {
        v.Reset();
        if (!folder) {
            v.Refresh();
            return;
        }
        v.m_mode = CItemInfoView::kModeFolder;
        v.m_itemCount = CountOfListedKinds(folder);
        v.m_size = ULONGLONG(folder->GetFileSize());
        v.m_title = FolderTitle(folder);
        // The title already names the folder, so the path line shows where it lies. The cloud test
        // below still uses the folder's own path.
        v.m_path = folder->GetParentPath();
        v.m_cloudFile = v.IsCloudPath(folder->GetPath() ? folder->GetPath() : u"") ? 1 : 0;
        if (!v.m_contents)
            return;
        ContentRefPtr<CZPFolder> shown
            = ContentRefPtr<CZPFolder>::Adopt(v.m_contents->CreateFolderForPath(folder->GetPath()));
        if (!shown)
            return;
        EnsureLoaded(shown.Get());
        v.m_folder = shown;
        v.SetFileTime(folder->GetLastWriteTime());
        v.Refresh();
        return;
    }
    const std::u16string path = ContentFullPath(content);
    int count = selected;
    ULONGLONG size = totalSize;
    if (selected == 1) {
        // The same item again costs only a fresh look at its star; size, date and EXIF are not
        // read a second time.
        if (path == v.m_path) {
            v.UpdateFavoriteStar();
            v.InvalidateRect(&v.m_starRect, FALSE);
            return;
        }
        const int cloud = v.IsCloudPath(path) ? 1 : 0;
        v.Reset();
        v.m_cloudFile = cloud;
        v.m_listPosition = position;
        v.m_folder = folder;
        // Photo is the starting assumption; folders and archives change it below, other kinds keep
        // it.
        v.m_mode = CItemInfoView::kModePhoto;
        v.m_title = content->GetName() ? content->GetName() : u"";
        v.m_path = path;
        v.m_content = content;
        const int kind = content->GetKind();
        if (kind == kKindPhoto || kind == kKindArchivePhoto) {
            RecordedSize(content, v.m_width, v.m_height);
        } else if (kind == kKindFolder || kind == kKindArchive) {
            v.m_mode = CItemInfoView::kModeFolder;
            if (!v.m_contents)
                return;
            if (auto* asFolder = dynamic_cast<CZPFolder*>(content)) {
                ContentRefPtr<CZPFolder> shown(asFolder);
                EnsureLoaded(asFolder);
                // An archive listed in a folder holds nothing until it is opened: the content
                // manager opens it, as the list does when the archive is opened.
                if (kind == kKindArchive && asFolder->GetCount() == 0) {
                    auto opened = ContentRefPtr<CZPFolder>::Adopt(v.m_contents->CreateFolderForPath(path.c_str()));
                    if (opened) {
                        EnsureLoaded(opened.Get());
                        shown = opened;
                    }
                }
                v.m_folder = shown;
                // The entries are counted in the opened archive when there is one, while the size
                // comes from the listed item. An archive listed with 0 entries that opens to 9
                // therefore shows 9.
                count = CountOfListedKinds(shown.Get());
                size = ULONGLONG(asFolder->GetFileSize());
            }
        }
        v.UpdateFavoriteStar();
    } else {
        // m_path stays empty here, so EXIF is skipped, and the next single selection cannot be
        // mistaken for the item already shown.
        v.Reset();
        v.m_cloudFile = v.IsCloudPath(path) ? 1 : 0;
    }
    // The mode and m_path must be settled by now, since the shot date is looked up through m_path.
    if (v.m_mode == CItemInfoView::kModePhoto)
        v.SetPhotoDate(content->GetLastWriteTime());
    else
        v.SetFileTime(content->GetLastWriteTime());
    // Stored after the branches because Reset zeroes both fields.
    v.m_itemCount = count;
    v.m_size = size;
    v.Refresh();
}

void CItemInfoViewEvent::OnFolderChanged(CZPFolder* folder)
{
    CItemInfoView& v = *m_view;
    if (!v.m_hWnd || !v.IsWindowVisible())
        return;
    v.m_noDetails = 0;
    // Without a folder the panel stays as Reset left it, and Refresh then shows it blank.
    v.Reset();
    if (folder) {
        // Loaded before the counts are taken, so that there are entries to count.
        EnsureLoaded(folder);
        v.m_itemCount = CountOfListedKinds(folder);
        v.m_size = ULONGLONG(folder->GetFileSize());
        v.m_mode = CItemInfoView::kModeFolder;
        v.m_title = FolderTitle(folder);
        v.m_path = folder->GetParentPath();
        v.m_folder = folder;
        v.SetFileTime(folder->GetLastWriteTime());
    }
    v.Refresh();
}

} // namespace viewer
