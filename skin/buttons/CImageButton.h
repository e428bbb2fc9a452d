#pragma once

// A push button drawn from one PNG state strip (normal, over, pressed or checked, disabled),
// with an optional text over it, a copy of its parent's background and a tracking tooltip.

#include "Grafolo.h"
#include "SkinPaint.h"
#include "atlctrlx.h"
#include "atlimage.h"
#include "popup/CTrackToolTip.h"

#include <string>

namespace skin {

class CImageButton : public CBitmapButtonImpl<CImageButton> {
public:
    using Base = CBitmapButtonImpl<CImageButton>;
    static constexpr UINT kHoverMs = 100;

    BEGIN_MSG_MAP(CImageButton)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
    MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    MESSAGE_HANDLER(WM_GETFONT, OnGetFont)
    CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

    CImageButton() = default;
    ~CImageButton() override = default;

    void SetImage(CImage* image, const GUID& format, int frames);
    void SetImage(LPCWSTR path, int frames);
    void SetImage(LPCWSTR path, int width, int frames);
    void SetImage(UINT resourceId, int frames, LPCWSTR resourceType, HINSTANCE module);
    void SetImage(UINT resourceId, int width, int frames, LPCWSTR resourceType, HINSTANCE module);
    // The login windows' strips hold normal, pressed, over, disabled (the others: normal, over,
    // pressed, disabled), and a login button without a strip shows its caption in a framed
    // white box. Set before the image.
    void SetLoginStyle(bool on) { m_loginStyle = on; }
    int GetStateWidth() const { return m_frames > 0 ? m_stripWidth / m_frames : 0; }
    int GetImageHeight() const { return m_stripHeight; }
    void SetCheckState(int state);
    int GetCheckState() const { return m_checked; }
    void SetCommandId(int id) { m_commandId = id; }
    int GetCommandId() const { return m_commandId; }
    void SetOffset(POINT offset) { m_offset = offset; }
    void SetOffset(int x, int y) { m_offset = { x, y }; }
    void SetTextFormat(UINT format) { m_format = format; }
    void SetStateValue(UINT format) { m_format = format; }
    void SetTextColor(COLORREF colour) { m_textColour = colour; }
    void SetTextRightMargin(int margin) { m_rightMargin = margin; }
    void CreateBackgroundDC(HDC parentBuffer);
    // The text is copied.
    void SetToolTip(LPCWSTR text, int maxWidth, int balloon, int centred, int manual);
    void ShowToolTip();
    void HideToolTip();
    const CTrackToolTip& TrackingToolTip() const { return m_tooltip; }
    const std::u16string& Text() const { return m_text; }

    // The frame the button shows now.
    int CurrentFrame() const;
    void DoPaint(HDC dc);

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetText(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFont(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetFont(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(m_font); }
    void AfterImage(int frames);
    void DrawCaptionBox(HDC dc, const RECT& client);
    void ShowTipAtCorner();

    int m_stripWidth { 0 };
    int m_stripHeight { 0 };
    int m_frames { 4 };
    int m_commandId { 0 };
    int m_rightMargin { 0 };
    std::u16string m_text;
    // The text's face, as WM_SETFONT gave it (the owner keeps it); none: the DC's own.
    HFONT m_font { nullptr };
    COLORREF m_textColour { RGB(0, 0, 0) };
    POINT m_offset {};
    UINT m_format { DT_CENTER | DT_VCENTER | DT_SINGLELINE };
    int m_checked { 0 };
    bool m_loginStyle { false };
    CGDIPImageList m_images;
    CBackgroundCopy m_background;
    int m_tipShown { 0 };
    CTrackToolTip m_tooltip;
    std::u16string m_tipText;
    int m_manualTip { 0 };
};

} // namespace skin
