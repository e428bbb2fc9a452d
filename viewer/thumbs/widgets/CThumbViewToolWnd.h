#pragma once

// The 34-pixel strip under the thumbnail list: one line describing the selection (how many
// items and their size, or one photo's name, size and pixel dimensions), centred in the space
// left of the buttons that act on the selection. In full-list mode it also carries the
// controls of the hidden toolbar. CThumbViewToolWndEvent fills in what it describes.

#include "SkinFont.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "content/folders/ContentRefPtr.h"
#include "slider/CSkinSlider.h"

#include <cstdint>
#include <functional>
#include <string>

namespace content { class CZPFolder; }
namespace content { class IZPContentBase; }
namespace ATL {
class CImage;
}

namespace viewer {

// What the strip describes.
struct ToolWndDescription {
    std::u16string name;
    int itemCount { 0 };
    uint64_t bytes { 0 };
    // 1 a single non-folder item, 3 a folder.
    int kind { 0 };
    int width { 0 };
    int height { 0 };
    int bitsPerPixel { 0 };
    bool onCloudDrive { false };
    // A folder whose entries cannot be listed (no permission, gone): it shows as empty, and
    // the strip says why.
    bool unreadable { false };
};

// The strip's text for a folder that cannot be listed.
inline constexpr char16_t kUnreadableFolderText[] = u"폴더를 읽을 수 없습니다";
// Whether a plain folder's entries cannot be listed; archives and the cloud list answer false.
bool IsFolderUnreadable(content::CZPFolder* folder);
// Why a plain folder's entries cannot be listed (the system's error code), 0 when they can.
DWORD FolderReadError(content::CZPFolder* folder);
// What the empty list of such a folder says: that it cannot be read, and why.
std::u16string UnreadableFolderMessage(DWORD error);

struct ToolWndTexts {
    std::u16string first;
    std::u16string second; // empty on the cloud drive
};

// The two texts of a description.
ToolWndTexts ComposeToolWndTexts(const ToolWndDescription& d);

// Both texts centred between the client's left edge and the button group, or the second moved
// left and the first cut when they do not fit. Sizes are the texts' measured sizes.
struct ToolWndTextPlacement {
    RECT first {};
    RECT second {};
    int separatorX { 0 };
};
ToolWndTextPlacement PlaceToolWndTexts(
    SIZE first, SIZE second, bool withSecond, int separatorWidth, int top, int groupLeft);

class CThumbViewToolWnd : public CWindowImpl<CThumbViewToolWnd, CWindow, CControlWinTraits> {
public:
    DECLARE_WND_CLASS_EX(u"ThumbViewToolWnd", CS_DBLCLKS, COLOR_WINDOW)

    enum CommandId : UINT {
        kSlider = 1,
        kZoomOut = 342,
        kZoomIn = 343,
        kInfoPane = 346,
        kRotateRight = 365,
        kRotateLeft = 366,
        kBatch = 396,
        kBasket = 397,
        kEdit = 398,
        kDelete = 399,
        kLayout = 507,
        kSlideShow = 1149,
        kBackToList = 1150,
        kBackToListMenuCommand = 32959,
        kSlideShowMenuCommand = 32819,
    };
    static constexpr UINT kBasketNoticeMessage = 32870;
    static constexpr UINT_PTR kNoticeTimer = 5551;
    static constexpr UINT kNoticeMs = 2000;
    static constexpr int kHeight = 34;

    using MenuTarget = std::function<bool(UINT command)>;

    CThumbViewToolWnd();
    ~CThumbViewToolWnd() override;

    BEGIN_MSG_MAP(CThumbViewToolWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kBasketNoticeMessage, OnBasketNotice)
    END_MSG_MAP()

    void SetNotifyWindow(HWND window);
    void SetMainFrame(HWND window) { m_mainFrame = window; }
    // The main menu set's target (back to the list) and the folder tree menu (slideshow).
    void SetMenuTarget(MenuTarget target) { m_menuTarget = std::move(target); }
    void SetTreeMenu(MenuTarget menu) { m_treeMenu = std::move(menu); }
    void SetThumbSizeRange(int minimum, int maximum) { m_slider.SetRange(minimum, maximum); }
    int SetThumbSize(int size);
    int SyncThumbSize(HWND source, int size);
    void SetInfoViewChecked(int state);
    void UpdateCommandStates(int hasSelection, int slideShowAllowed, int onCloudDrive);
    void SetFullListMode(int mode);
    bool IsFullListMode() const { return m_mode == 1; }
    void SetFolder(content::CZPFolder* folder);
    content::CZPFolder* GetFolder() const { return m_folder.Get(); }
    void SetName(const std::u16string& name) { m_description.name = name; }
    void SetPath(const std::u16string& path) { m_path = path; }
    const std::u16string& GetPath() const { return m_path; }
    void SetIndex(int index) { m_index = index; }
    ToolWndDescription& Description() { return m_description; }

    void RecalcLayout();
    int GetGroupLeft() const { return m_groupLeft; }
    skin::CImageButton& Button(UINT id);
    bool IsNoticeShown() const { return m_noticeShown; }
    // Draws the strip (background and texts) into `dc`.
    void DrawContent(HDC dc, const RECT& client);

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBasketNotice(UINT, WPARAM, LPARAM, BOOL&);
    SIZE MeasureText(HDC dc, const std::u16string& text) const;

    HWND m_notify { nullptr };
    HWND m_mainFrame { nullptr };
    MenuTarget m_menuTarget;
    MenuTarget m_treeMenu;
    ATL::CImage* m_background { nullptr };
    ATL::CImage* m_separator { nullptr };
    skin::CImageButton m_zoomOut, m_zoomIn, m_rotateLeft, m_rotateRight, m_info, m_backToList, m_slideShow, m_batch, m_basket,
        m_delete, m_edit, m_layout;
    skin::CSkinSlider m_slider;
    int m_infoChecked { 0 };
    int m_mode { 0 };
    int m_lastSliderValue { 0 };
    content::ContentRefPtr<content::CZPFolder> m_folder;
    int m_index { -1 };
    std::u16string m_path;
    ToolWndDescription m_description;
    skin::CSkinFont m_font;
    int m_groupLeft { 0 };
    bool m_noticeShown { false };
};

// Fills the tool window from the list's selection and the tree's folder changes.
class CThumbViewToolWndEvent {
public:
    explicit CThumbViewToolWndEvent(CThumbViewToolWnd& window)
        : m_window(window)
    {
    }

    // The list's selection changed: its folder, the first selected content (or none), that
    // content's index, how many are selected, how many items the list has, and their bytes.
    void OnSelectContentChanged(
        content::CZPFolder* folder, content::IZPContentBase* first, int index, int selectedCount, int itemCount, uint64_t selectedBytes);
    void OnFolderChanged(content::CZPFolder* folder);

    int GetItemCount() const { return m_itemCount; }
    // A collection list (recent, important) is no folder the user knows: its folder is
    // described by this title instead of the name of the folder gathering it. Empty for
    // folder lists.
    void SetListTitle(std::u16string title) { m_listTitle = std::move(title); }

private:
    void DescribeFolder(content::CZPFolder* folder, int index);
    std::u16string FolderTitle(content::CZPFolder* folder) const;

    CThumbViewToolWnd& m_window;
    int m_itemCount { 0 };
    uint64_t m_bytes { 0 };
    std::u16string m_listTitle;
};

// Whether a path lies in the cloud drive's local cache folder; false until the cloud drive
// installs its test.
void SetCloudCacheFolderTest(std::function<bool(const std::u16string& path)> test);
bool IsInCloudCacheFolder(const std::u16string& path);

} // namespace viewer
