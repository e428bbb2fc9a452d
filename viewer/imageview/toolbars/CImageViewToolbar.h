#pragma once

// The second bar of the image view and full-screen windows: view-switch buttons with titles on
// the left, the information-view toggle and the edit button on the right, the thumbnail strip
// between them, and a chevron whose menu holds the right-hand buttons that do not fit. Every
// button posts its id to the owner as WM_COMMAND; the bar itself decides nothing.

#include "Grafolo.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "imageview/toolbars/ToolbarLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace viewer {

class CFolderTreeCtrl;

} // namespace viewer

namespace common { class CZPRegData; }
namespace viewer {

class IImageViewContent;
class IThumbStrip;

// Both builds; CImageViewToolbar and CFullScreenToolbar choose theirs.
class CViewToolbar : public CWindowImpl<CViewToolbar> {
public:
    DECLARE_WND_CLASS_EX(u"GlimmoraViewToolbar", 0, COLOR_WINDOW)

    static constexpr int kIdList = 349;
    static constexpr int kIdFullScreen = 367;
    static constexpr int kIdSlideshow = 347;
    static constexpr int kIdInfoView = 346;
    static constexpr int kIdEdit = 398;
    static constexpr int kIdChevron = 356;
    static constexpr int kFirstMenuId = 32973;

    BEGIN_MSG_MAP(CViewToolbar)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    ~CViewToolbar() override;

    void SetPageView(IImageViewContent* pageView);
    int GetStripIndex() const;
    bool HasStrip() const { return m_strip != nullptr; }
    void SetOwner(HWND owner) { m_owner = owner; }
    void SetFrameWindow(HWND frame) { m_frame = frame; }
    void SetPhotoCount(int count);
    void SetInfoViewChecked(int checked);
    void EnableSlideshow(int cloudFile);
    // Settings for the strip's placement; the application's when none is given.
    void SetSettings(common::CZPRegData* settings) { m_settings = settings; }
    // Shows the strip when "ShowThumbNail" is on, hides it otherwise; a strip that comes back is
    // placed and drawn anew.
    void ApplyThumbStripSetting();

    // The overflow menu as the chevron shows it (items in reverse list order); the caller destroys it.
    HMENU BuildOverflowMenu();
    const ToolbarLayout& LastLayout() const { return m_layout; }
    skin::CImageButton* Button(int id) const;
    IThumbStrip* Strip() const { return m_strip.get(); }
    int IsStripHooked() const { return m_stripHooked; }
    int HasSizeGrip() const { return m_sizeGrip; }
    // The scroll-to-current flag the image view window sets when it handles its message 7813.
    int m_scrollToCurrent { 0 };

protected:
    struct Variant {
        bool fullScreen;
    };
    explicit CViewToolbar(Variant variant);
    common::CZPRegData* Settings() const;
    IImageViewContent* m_pageView { nullptr };
    std::unique_ptr<IThumbStrip> m_strip;

private:
    struct Slot {
        int id { 0 };
        std::unique_ptr<skin::CImageButton> button;
        int menuId { 0 };
        std::u16string title;
    };

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);

    void CreateButton(int id, bool visible, const char16_t* titleKey, const char16_t* image, const std::u16string& tip);
    Slot* SlotOf(int id) const;
    void Layout();
    void DrawBackground(HDC dc, int width, int height);
    void ShowOverflowMenu();

    Variant m_variant;
    HWND m_owner { nullptr };
    HWND m_frame { nullptr };
    common::CZPRegData* m_settings { nullptr };
    int m_stripHooked { 0 };
    // The tree the strip was hooked to: it is unhooked from this one, whatever is current later.
    CFolderTreeCtrl* m_hookedTree { nullptr };
    int m_sizeGrip { 0 };
    int m_infoChecked { 0 };
    int m_photoCount { 1 };
    CGDIPImage m_backLeft;
    CGDIPImage m_backMiddle;
    CGDIPImage m_backRight;
    CGDIPImage m_grip;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<Slot*> m_leftGroup;
    std::vector<Slot*> m_rightGroup;
    std::vector<Slot*> m_shown;
    std::vector<Slot*> m_overflow;
    ToolbarLayout m_layout;
};

class CImageViewToolbar : public CViewToolbar {
public:
    CImageViewToolbar()
        : CViewToolbar(Variant { false })
    {
    }
};

class CFullScreenToolbar : public CViewToolbar {
public:
    CFullScreenToolbar()
        : CViewToolbar(Variant { true })
    {
    }
};

} // namespace viewer
