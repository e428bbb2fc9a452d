#pragma once

// Base of every side-bar content panel: the panel window with the side bar's font, the OK and
// cancel buttons at the bottom, the listener registration with the photo-edit window, and the
// building blocks the panels share (image buttons, slider rows with value balloons, images from
// the asset package, a separator, and a map of control groups of which one is shown).
//
// The base handles the messages every panel handles alike and calls the panel's hooks.

#include "PanelInterfaces.h"
#include "SkinFont.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "menu/CSkinMenu.h"
#include "popup/CBalloonCtrl.h"
#include "scroll/CSkinScrollWnd.h"
#include "slider/CSkinSlider.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace editor::panels {

// Command ids shared by all panels.
constexpr int kIdOk = 10701;
constexpr int kIdCancel = 10702;
constexpr int kIdOkRangeFirst = 10700;
constexpr int kIdOkRangeLast = 10703;

// One slider with its minus and plus buttons and its value balloon.
struct SliderRow {
    skin::CSkinSliderEx slider;
    skin::CTextBalloonCtrl balloon;
    skin::CImageButton minus;
    skin::CImageButton plus;
    RECT rect {}; // the slider in panel coordinates
};

enum class SliderStyle { Plain, ColorBar };

class ContentBaseWnd : public CWindowImpl<ContentBaseWnd>,
                       public IImageEditWindowListener,
                       public IEditListFileChangeListener {
public:
    DECLARE_WND_CLASS_EX(u"Panel_ContentWindow", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kDefaultSize = 230;
    static constexpr COLORREF kBackground = RGB(224, 224, 224);
    static constexpr int kButtonSeparatorAbove = 35;

    BEGIN_MSG_MAP(ContentBaseWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreateMessage)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroyMessage)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSizeMessage)
    MESSAGE_HANDLER(WM_PAINT, OnPaintMessage)
    MESSAGE_HANDLER(WM_PANEL_ACTIVATE, OnActivateMessage)
    MESSAGE_HANDLER(skin::WM_SKINSLIDER_CHANGING, OnSliderMessage)
    MESSAGE_HANDLER(skin::WM_SKINSLIDER_CHANGED, OnSliderMessage)
    COMMAND_RANGE_HANDLER(kIdOkRangeFirst, kIdOkRangeLast, OnOkCancelCommand)
    END_MSG_MAP()

    ContentBaseWnd() = default;
    ~ContentBaseWnd() override;
    ContentBaseWnd(const ContentBaseWnd&) = delete;
    ContentBaseWnd& operator=(const ContentBaseWnd&) = delete;

    // The panel at (0, 0), `width` wide (230 when ≤ 0), PanelHeight() high, hidden.
    HWND Create(HWND parent, int width);
    virtual int PanelHeight() const { return kDefaultSize; }

    void SetEditable(int value) { m_editable = value; }
    int IsEditable() const { return m_editable; }
    void SetButtonsVisible(int value) { m_buttonsShown = value; }
    void HideCancelButton(bool hide) { m_cancelShown = hide ? 0 : 1; }
    void ShowButtons(bool show);

    HFONT Font() const { return m_font.Get(); }
    const std::u16string& FontKey() const { return m_font.Key(); }
    skin::CImageButton& OkButton() { return m_ok; }
    skin::CImageButton& CancelButton() { return m_cancel; }

    // Control groups: one key's windows shown, every other mapped window hidden.
    void AddControlMapEntry(int key, HWND window) { m_controlMap.emplace(key, window); }
    void ShowMappedControl(int key);

    RECT GetChildRectInClient(HWND child) const;

    // The window exists, is visible and the panel acts on the photo.
    bool IsLive() const;

    // A photo of the basket's editable list changed on disk; no panel needs it yet.
    void OnFileChanged(const std::u16string&, int, int, unsigned, unsigned, int, int) override { }

protected:
    // Hooks of the panels.
    virtual void BuildControls() { }
    virtual void LayoutControls() { }
    virtual void PaintContent(HDC) { }
    virtual void OnOk(bool /*fromButton*/) { }
    virtual void OnCancel(bool /*fromButton*/) { }
    virtual void OnActivate(bool /*opened*/, bool /*byUser*/) { }
    // 4024 (moving) or 4025 (released) from a slider whose listener is the panel.
    virtual void OnSlider(UINT /*message*/, int /*position*/, HWND /*slider*/) { }
    // What the panel draws into the items of its skinned pop-up menus and the width they need
    // for it; none by default.
    virtual skin::SkinMenuDrawItemCallback MenuDrawCallback() const { return nullptr; }
    virtual skin::SkinMenuMeasureItemCallback MenuMeasureCallback() const { return nullptr; }

    // Builders; each returns at once when its control already has a window. An empty
    // rectangle (right < left or bottom < top) sizes the button from its image.
    void CreateImageButton(skin::CImageButton& button, RECT rect, int id, const std::u16string& asset, POINT offset = { 8, 0 });
    void CreateSliderRow(SliderRow& row, int y, int minusId, int plusId, SliderStyle style);
    void CreateSlider(SliderRow& row, RECT bounds, int minusId, int plusId, SliderStyle style);
    void CreateRatioBalloon(skin::CTextBalloonCtrl& balloon, skin::CSkinSliderEx& slider, SIZE size, bool wide);
    // Range, position and listener of a built row; the row's rectangle taken in panel coordinates.
    void SetupSlider(SliderRow& row, int minimum, int maximum, int position);

    // One step of a row's minus or plus: the new position kept within the slider's range.
    static int StepPosition(const skin::CSkinSlider& slider, int delta);

    // Moves a row's slider by `delta` and shows its balloon; answers the new position.
    int StepRow(SliderRow& row, int delta);
    // A step that acts as if the slider had been released at the new value: the panel is sent
    // 4025 first, then the slider moves and shows its balloon.
    void StepAsRelease(SliderRow& row, int delta);

    void DrawButtonSeparator(HDC dc) const;
    void DrawBottomSeparator(HDC dc, int y) const;
    static void DrawZipImage(HDC dc, const std::u16string& asset, int x, int y, int width = -1, int height = -1);

    void SendStatistic(int kind, int index, bool send = true) const;

    // A preset menu under `anchor`'s bottom-left corner; the choice arrives as WM_COMMAND.
    // An entry with id 0 is a separator.
    struct MenuEntry {
        int id;
        std::u16string label;
    };
    void TrackMenu(HWND anchor, const std::vector<MenuEntry>& entries);

    // Shows the panel's font list under its font button, making it on the first call with the
    // face "굴림" and the panel as listener; nothing while the program has no font lists.
    void OpenFontList(HWND button, IFontListNotify* listener);
    IFontList* FontList() const { return m_fontList.get(); }
    // A chosen face as a font record keeps it: at most 31 characters.
    static std::u16string FaceName(const std::u16string& face);

    // Wraps an image grid in the skinned scroll bars of the editor's thumbnail lists.
    static void AttachGridScroll(skin::CSkinScrollWnd& frame, HWND grid);

private:
    LRESULT OnCreateMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroyMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSizeMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaintMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnActivateMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSliderMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnOkCancelCommand(WORD, WORD, HWND, BOOL&);

    void Register();
    void Unregister();
    void LayoutButtons();

    skin::CSkinFont m_font;
    skin::CImageButton m_ok;
    skin::CImageButton m_cancel;
    int m_cancelShown { 1 };
    int m_editable { 0 };
    std::multimap<int, HWND> m_controlMap;
    int m_buttonsShown { 1 };
    // Value balloons are pop-ups owned by their sliders: the panel takes them down with itself.
    std::vector<skin::CBalloonCtrl*> m_balloons;
    // Lives from the first click on a font button until the window goes.
    std::unique_ptr<IFontList> m_fontList;
};

} // namespace editor::panels
