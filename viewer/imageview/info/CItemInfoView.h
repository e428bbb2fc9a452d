#pragma once

// The dark side panel that tells what is selected or shown: the name with a favourite star,
// pixel and file size (or item count and total size), the date, the path, tag, memo and the
// photo's EXIF values. It only displays; its close button asks the owner (7819) to close it.

#include "Grafolo.h"
#include "SkinFont.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "content/folders/ContentRefPtr.h"
#include "content/folders/IZPContentBase.h"

#include <functional>
#include <memory>
#include <string>

namespace content { class ContentManager; }
namespace content { class CZPFolder; }
namespace viewer {

class CItemInfoView;

// The photo a page view shows, as the image views hand it over when their shown layer changes.
struct InfoShownPhoto {
    content::IZPContentBase* content { nullptr }; // may be null
    std::u16string path;
    std::u16string name; // the image object's own name, used without a content
    int width { 0 };
    int height { 0 };
};

// The favourites records (the import and records part keeps them).
class FavoriteMarkStore {
public:
    virtual ~FavoriteMarkStore() = default;
    // The important value of the path's row; 0 without a row.
    virtual int GetImportant(const std::u16string& path) = 0;
    virtual void SetImportant(const std::u16string& path, int important) = 0;
};
void SetFavoriteStore(FavoriteMarkStore* store);

// The cloud drive's cache folder (the cloud part installs it): whether a path lies in it, and
// how such a path is shown.
struct CloudPathRules {
    std::function<bool(const std::u16string&)> isInCacheFolder;
    std::function<std::u16string(const std::u16string&)> toDisplayPath;
};
void SetCloudPathRules(CloudPathRules rules);

// Registered with the event sources of the hosting window.
class CItemInfoViewEvent {
public:
    explicit CItemInfoViewEvent(CItemInfoView* view)
        : m_view(view)
    {
    }
    void OnChangeImageViewLayer(const InfoShownPhoto* photo);
    void OnSelectContentChanged(
        content::CZPFolder* folder, content::IZPContentBase* content, int position, int selected, int, int, ULONGLONG totalSize);
    void OnFolderChanged(content::CZPFolder* folder);

    int m_itemCount { 0 };
    ULONGLONG m_size { 0 };

private:
    CItemInfoView* m_view;
};

class CItemInfoView : public CWindowImpl<CItemInfoView> {
public:
    DECLARE_WND_CLASS_EX(u"GlimmoraItemInfoView", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr UINT kMsgClose = 7819;
    static constexpr int kCloseId = 354;
    enum Mode { kModeNone = 0, kModePhoto = 1, kModeSeveral = 2, kModeFolder = 3 };
    enum TextKind { kTitle = 0, kPath = 1, kDate = 5, kTag = 7, kMemo = 8 };
    enum ValueKind { kWidth = 2, kHeight = 3, kItemCount = 6, kFavorite = 10 };

    BEGIN_MSG_MAP(CItemInfoView)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnSwallow)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColorStatic)
    MESSAGE_HANDLER(WM_SETFOCUS, OnFocus)
    END_MSG_MAP()

    CItemInfoView();
    ~CItemInfoView() override;

    void SetOwner(HWND owner) { m_owner = owner; }
    void SetBottomOutline(int flag);
    void SetModel(content::ContentManager* contents) { m_contents = contents; }
    void SetText(int kind, const std::u16string& text);
    void SetValue(int kind, int value);
    void SetFileSize(ULONGLONG size) { m_size = size; }
    void Reset();
    void Refresh();
    // The star follows the favourites records of the shown photo.
    void UpdateFavoriteStar();
    CItemInfoViewEvent* GetEvent() const { return m_event.get(); }

    int GetMode() const { return m_mode; }
    const std::u16string& Title() const { return m_title; }
    const std::u16string& SizeLine() const { return m_sizeLine; }
    const std::u16string& Date() const { return m_date; }
    const std::u16string& Camera() const { return m_camera; }
    const std::u16string& ExposureTime() const { return m_exposureTime; }
    const std::u16string& IsoSpeed() const { return m_iso; }
    const std::u16string& FocalLength() const { return m_focalLength; }
    const std::u16string& FNumber() const { return m_fNumber; }
    const std::u16string& ExifText() const { return m_exifText; }
    const std::u16string& Tag() const { return m_tag; }
    const std::u16string& Memo() const { return m_memo; }
    int IsExifRead() const { return m_exifRead; }
    int IsDetailsShown() const { return m_details; }
    int GetScrollPos() const { return m_scroll; }
    int ContentHeight() const { return m_contentHeight; }
    HWND PathEdit() const { return m_pathEdit; }
    RECT StarRect() const { return m_starRect; }
    int IsFavorite() const { return m_favorite; }

private:
    friend class CItemInfoViewEvent;

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSwallow(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnFocus(UINT, WPARAM, LPARAM, BOOL&);

    void ReadExif();
    void ComposeTexts();
    void UpdateLayout();
    // Paints the page into `dc` and answers the content height.
    int PaintPage(HDC dc, const RECT& client);
    bool IsCloudPath(const std::u16string& path) const;
    std::u16string ShownPath() const;
    void SetFileTime(const FILETIME& time);
    // A photo's date: when it was taken, as its EXIF says, else its file time.
    void SetPhotoDate(const FILETIME& fileTime);

    content::ContentManager* m_contents { nullptr };
    int m_bottomOutline { 1 };
    int m_mode { kModeNone };
    std::u16string m_title, m_path, m_date, m_tag, m_memo, m_sizeLine, m_exifText;
    std::u16string m_camera, m_metering, m_exposureMode, m_exposureTime, m_iso, m_focalLength, m_fNumber;
    int m_width { 0 };
    int m_height { 0 };
    int m_itemCount { 0 };
    int m_favorite { 0 };
    int m_scroll { 0 };
    int m_contentHeight { 0 };
    ULONGLONG m_size { 0 };
    HBRUSH m_panelBrush { nullptr };
    HWND m_pathEdit { nullptr };
    skin::CImageButton m_close;
    CGDIPImageList m_starOn;
    CGDIPImageList m_starOff;
    HWND m_owner { nullptr };
    skin::CSkinFont m_font;
    skin::CSkinFont m_severalFont;
    skin::CSkinFont m_titleFont;
    int m_exifRead { 0 };
    int m_tagPresent { 0 };
    int m_memoPresent { 0 };
    int m_exifPresent { 0 };
    int m_details { 0 };
    RECT m_tagRect {}, m_memoRect {}, m_exifRect {}, m_pathRect {}, m_starRect {};
    int m_starHover { 0 };
    int m_starPressed { 0 };
    content::ContentRefPtr<content::IZPContentBase> m_content;
    content::ContentRefPtr<content::CZPFolder> m_folder;
    std::unique_ptr<CItemInfoViewEvent> m_event;
    int m_listPosition { -1 };
    int m_noDetails { 0 };
    int m_cloudFile { 0 };
};

} // namespace viewer
