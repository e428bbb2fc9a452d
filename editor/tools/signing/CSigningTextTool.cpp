/*
 * Runs a text signature on the canvas as a box with a RichEditPanel inside it. Mouse, keyboard and
 * input-method messages go to the panel, and its notifications come back through OnRichEditNotify
 * to resize the box or put it back at its anchor. The box is kept in screen pixels, while the
 * saved size and the constants for inset and widening are in image pixels, so sizes are converted
 * whenever they cross over. Text and size are loaded from SigningStore on construction and saved
 * when the stamp is drawn into the image.
 */
#include "tools/signing/CSigningTextTool.h"

#include "tools/canvas/CanvasMapping.h"
#include "tools/signing/SigningStore.h"
#include "workspace/CWorkspace.h"

#include "gdiplus.h"
#include "winuser.h"

namespace editor::tools {

namespace {

// Anchors number a grid of three columns, row by row. The anchor kFirstAnchor + 5 gives column 5 %
// 3 = 2 (right) and row 5 / 3 = 1 (middle).
int Column(int anchor)
{
    return (anchor - kFirstAnchor) % 3;
}

int Row(int anchor)
{
    return (anchor - kFirstAnchor) / 3;
}

bool ValidAnchor(int anchor)
{
    return anchor >= kFirstAnchor && anchor <= kLastAnchor;
}

} // namespace

// Needs a description with a font; a null description is replaced by a default one. The panel must
// exist before the settings are loaded, as they go straight into it. Notifications are connected
// only after text and placement are settled, and before RequestResize, so that its answer can
// reach OnRequestResize.
CSigningTextTool::CSigningTextTool(CWorkspace* workspace, std::shared_ptr<SigningProperty> property)
    : CSigningTool(workspace)
    , m_property(property ? std::move(property) : std::make_shared<SigningProperty>())
{
    const SigningDefaultProperty& font = *m_property->font;
    m_panel = std::make_shared<RichEditPanel>(m_window, TextRectFromBox(m_rect, false), &font.font, font.colour, nullptr);
    m_panel->SetRect(m_rect, ZoomPercent());
    LoadSettings();
    // Falls back to the sample text when nothing usable was stored: a zero width or height, or no
    // text. A size without text also ends here, because the panel is then still empty.
    if (m_savedSize.cx == 0 || m_savedSize.cy == 0 || m_panel->GetText().empty()) {
        m_savedSize = kInitialSize;
        m_panel->SetText(kSampleText);
    }
    SIZE size = m_savedSize;
    if (!ResizeFitted(size))
        PlaceAtAnchor(size, m_property->anchor);
    m_panel->SetNotify(this);
    m_panel->SetActive(true);
    m_panel->RequestResize();
    // A fresh stamp starts with its text selected, so typing replaces it. A replayed one has no
    // user typing into it.
    if (!m_property->replay)
        m_panel->SelectAll();
    ApplyAnchorAlignment();
}

// The panel is held by a shared pointer and may outlive the tool, so it must stop notifying it.
CSigningTextTool::~CSigningTextTool()
{
    if (m_panel)
        m_panel->DetachNotify(this);
}

int CSigningTextTool::ZoomPercent() const
{
    return m_workspace ? m_workspace->GetZoomPercent() : 100;
}

// Shrinks the box by the inset on each side. For the final drawing the rectangle is in image
// pixels and the inset is used as it is; on screen it is scaled with the zoom. An inset of 4 at
// 200 percent takes 8 screen pixels off each side.
RECT CSigningTextTool::TextRectFromBox(const RECT& box, bool final) const
{
    const SIZE inset = final || !m_workspace ? SIZE { kInset, kInset } : m_workspace->ImageToScreenSize({ kInset, kInset });
    return { box.left + inset.cx, box.top + inset.cy, box.right - inset.cx, box.bottom - inset.cy };
}

// The inverse of TextRectFromBox for screen coordinates; there is no variant for the final image.
RECT CSigningTextTool::BoxRectFromText(const RECT& text) const
{
    const SIZE inset = m_workspace ? m_workspace->ImageToScreenSize({ kInset, kInset }) : SIZE { kInset, kInset };
    return { text.left - inset.cx, text.top - inset.cy, text.right + inset.cx, text.bottom + inset.cy };
}

void CSigningTextTool::SetWindow(HWND window)
{
    // Worked out before the base call, while m_window still holds the old window.
    const bool first = !m_window && window;
    CSigningTool::SetWindow(window);
    m_panel->SetHost(window);
    if (first && m_panel->IsActive()) {
        // The caret goes to the window the signature now lives on.
        const auto [start, end] = m_panel->GetSelection();
        // Notifications are off during the switch, because a kill-focus notice would run Reanchor
        // in the middle of it. The selection was read beforehand and is put back before the panel
        // is connected again.
        m_panel->DetachNotify(this);
        m_panel->SetActive(false);
        m_panel->SetActive(true);
        m_panel->SetSelection(start, end);
        m_panel->SetNotify(this);
        TakeKeyboard();
    }
}

void CSigningTextTool::Activate()
{
    if (!m_panel->IsActive())
        return;
    m_panel->SetActive(true);
    CShapeTool::Activate();
}

void CSigningTextTool::Deactivate()
{
    if (!m_panel->IsActive())
        return;
    m_panel->SetActive(false);
    CShapeTool::Deactivate();
}

// The panel is made active before it receives the click, so the click can already place the caret.
// A click outside the panel changes nothing here, but is still reported as handled.
bool CSigningTextTool::OnLButtonDown(UINT flags, POINT point)
{
    if (m_panel->ContainsPoint(point)) {
        m_panel->SetActive(true);
        m_panel->OnLButtonDown(flags, point, true);
        CShapeTool::Activate();
        RequestRepaint();
    }
    return true;
}

bool CSigningTextTool::OnMouseMove(UINT flags, POINT point)
{
    if (m_panel->IsActive())
        m_panel->OnMouseMove(flags, point);
    return true;
}

bool CSigningTextTool::OnLButtonUp(UINT flags, POINT point)
{
    if (m_panel->IsActive())
        m_panel->OnLButtonUp(flags, point);
    return true;
}

bool CSigningTextTool::OnLButtonDblClk(UINT flags, POINT point)
{
    if (m_panel->IsActive()) {
        m_panel->OnLButtonDblClk(flags, point, true);
        RequestRepaint();
    }
    return true;
}

// False leaves the choice of cursor to the caller.
bool CSigningTextTool::OnSetCursor(POINT point)
{
    if (m_panel->IsActive() && m_panel->ContainsPoint(point)) {
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return true;
    }
    return false;
}

bool CSigningTextTool::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (m_panel->IsActive()) {
        m_panel->OnKeyDown(key, repeat, flags);
        RequestRepaint();
    }
    return true;
}

bool CSigningTextTool::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (m_panel->IsActive())
        m_panel->OnKeyUp(key, repeat, flags);
    return true;
}

bool CSigningTextTool::OnChar(UINT code, UINT repeat, UINT flags)
{
    if (m_panel->IsActive()) {
        m_panel->OnChar(code, repeat, flags);
        RequestRepaint();
    }
    return true;
}

// Common path of the input-method handlers. The panel's result decides the handled flag: non-zero
// sets TRUE, while zero, which an inactive panel also gives, sets FALSE. The return value is true
// either way, so callers must look at the flag.
bool CSigningTextTool::ForwardIme(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    const LRESULT result = m_panel->IsActive() ? m_panel->ForwardImeMessage(message, wParam, lParam) : 0;
    if (handled)
        *handled = result ? TRUE : FALSE;
    RequestRepaint();
    return true;
}

bool CSigningTextTool::OnImeSetContext(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    return ForwardIme(message, wParam, lParam, handled);
}

bool CSigningTextTool::OnImeKeyUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    return ForwardIme(message, wParam, lParam, handled);
}

bool CSigningTextTool::OnImeStartComposition(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    return ForwardIme(message, wParam, lParam, handled);
}

bool CSigningTextTool::OnImeEndComposition(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    return ForwardIme(message, wParam, lParam, handled);
}

bool CSigningTextTool::OnImeComposition(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled)
{
    return ForwardIme(message, wParam, lParam, handled);
}

// The base moves the box first; then the size is read back from the panel in screen pixels,
// converted to image pixels and placed at the anchor, which therefore has the last word on the
// position.
void CSigningTextTool::SetOrigin(POINT origin)
{
    CShapeTool::SetOrigin(origin);
    const RECT r = m_panel->GetRect();
    const SIZE size { r.right - r.left, r.bottom - r.top };
    PlaceAtAnchor(m_workspace ? m_workspace->ScreenToImageSize(size) : size, m_property->anchor);
}

void CSigningTextTool::DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect)
{
    if (!graphics || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Drawing into the image is the moment the signature is remembered for the next stamp. Drawing
    // on screen stores nothing.
    if (toImage)
        SaveSettings();
    // The panel draws through GDI. While the device context is out, the Graphics object must not
    // be used, and it has to be released before returning.
    HDC dc = graphics->GetHDC();
    if (!dc)
        return;
    m_panel->Draw(dc, TextRectFromBox(rect, toImage), toImage);
    graphics->ReleaseHDC(dc);
}

// The panel gets the whole box and not the inset text rectangle, as in the constructor and
// Reanchor. That is why SetOrigin and Reanchor take the panel's size as the box size.
void CSigningTextTool::OnRectChanged(const RECT& rect)
{
    if (m_panel)
        m_panel->SetRect(rect, ZoomPercent());
}

// The type of data depends on the code, so it is cast only for a resize request.
void CSigningTextTool::OnRichEditNotify(UINT code, void* data, const RichEditCaretState& caret)
{
    if (code == RichEditPanel::kKillFocus)
        Reanchor();
    else if (code == RichEditPanel::kRequestResize && data)
        OnRequestResize(static_cast<RichEditResizeRequest*>(data)->rect, caret);
}

// Changes the width while the anchored side stays put. For the middle column, a box from 50 to 150
// widened to 140 moves its left edge by 50 - 70 = -20 and becomes 30 to 170, still centred on 100.
// An anchor outside the grid leaves the rectangle alone.
void CSigningTextTool::ResizeWidthAnchored(RECT& rect, LONG width, int anchor)
{
    const LONG old = rect.right - rect.left;
    if (width == old || !ValidAnchor(anchor))
        return;
    switch (Column(anchor)) {
    case 1:
        rect.left += old / 2 - width / 2;
        rect.right = rect.left + width;
        break;
    case 2:
        rect.left = rect.right - width;
        break;
    default:
        rect.right = rect.left + width;
        break;
    }
}

// The same for the height: in the bottom row, a box from 200 to 240 made 60 high becomes 180 to
// 240, growing upwards.
void CSigningTextTool::ResizeHeightAnchored(RECT& rect, LONG height, int anchor)
{
    const LONG old = rect.bottom - rect.top;
    if (height == old || !ValidAnchor(anchor))
        return;
    switch (Row(anchor)) {
    case 1:
        rect.top += old / 2 - height / 2;
        rect.bottom = rect.top + height;
        break;
    case 2:
        rect.top = rect.bottom - height;
        break;
    default:
        rect.bottom = rect.top + height;
        break;
    }
}

void CSigningTextTool::UpdateSavedSize()
{
    const SIZE size { m_rect.right - m_rect.left, m_rect.bottom - m_rect.top };
    m_savedSize = m_workspace ? m_workspace->ScreenToImageSize(size) : size;
}

// Fits the box to the height the text asks for. Too little room after Enter adds height only; too
// little room otherwise also widens the box by one step, so a long line gets more space. Too much
// room shrinks the height, except after Enter, and never the width. An empty request is ignored.
void CSigningTextTool::OnRequestResize(const RECT& requested, const RichEditCaretState& caret)
{
    const LONG wanted = requested.bottom - requested.top;
    if (wanted <= 0 || requested.right <= requested.left)
        return;
    const RECT text = TextRectFromBox(m_rect, false);
    // Heights are compared as text rectangles but applied as box heights. With a screen inset of
    // 4, a request of 50 makes the box 58 high.
    const RECT grown = BoxRectFromText(requested);
    const LONG textHeight = text.bottom - text.top;
    const LONG grownHeight = grown.bottom - grown.top;
    const int anchor = m_property->anchor;
    RECT box = m_rect;
    if (caret.lastKeyEnter) {
        if (textHeight < wanted) {
            ResizeHeightAnchored(box, grownHeight, anchor);
            ClampToImage(box);
            SetRect(box);
            UpdateSavedSize();
        }
    } else if (textHeight < wanted) {
        // The step is added in image pixels and converted back, so the box widens by the same
        // amount of image at every zoom.
        const LONG imageWidth = m_workspace ? m_workspace->ScreenToImageSize({ box.right - box.left, 0 }).cx : box.right - box.left;
        const LONG width = m_workspace ? m_workspace->ImageToScreenSize({ imageWidth + kWiden, 0 }).cx : imageWidth + kWiden;
        ResizeWidthAnchored(box, width, anchor);
        ResizeHeightAnchored(box, grownHeight, anchor);
        ClampToImage(box);
        SetRect(box);
        UpdateSavedSize();
    } else if (textHeight > wanted) {
        // No clamping here, since the box only gets smaller.
        ResizeHeightAnchored(box, grownHeight, anchor);
        SetRect(box);
        UpdateSavedSize();
    }
    RequestRepaint();
}

// Puts the box back at its anchor with its present size, then hands the resulting rectangle to the
// panel.
void CSigningTextTool::Reanchor()
{
    const RECT r = m_panel->GetRect();
    const SIZE size { r.right - r.left, r.bottom - r.top };
    PlaceAtAnchor(m_workspace ? m_workspace->ScreenToImageSize(size) : size, m_property->anchor);
    m_panel->SetRect(m_rect, ZoomPercent());
}

void CSigningTextTool::RefreshLayout()
{
    // The panel's settings arrive right after a new stamp is placed: a stamp being typed into
    // keeps its keyboard and its selection (the sample stays selected).
    if (m_panel->IsActive()) {
        m_panel->RequestResize();
    } else {
        // An inactive panel is activated just for the request and switched off again.
        m_panel->SetActive(true);
        m_panel->RequestResize();
        m_panel->SetActive(false);
    }
    RequestRepaint();
}

void CSigningTextTool::ApplyAnchorAlignment()
{
    const int anchor = m_property->anchor;
    if (!ValidAnchor(anchor))
        return;
    static constexpr Alignment kByColumn[] = { Alignment::Left, Alignment::Center, Alignment::Right };
    // Every line of the signature follows its anchor, whatever is selected.
    m_panel->SetAlignment(0, -1, kByColumn[Column(anchor)]);
}

// The size is taken over even when the text is not, and the constructor then decides whether it is
// usable. The text replaces the panel's content only together with a complete size.
void CSigningTextTool::LoadSettings()
{
    SavedSignature saved = SigningStore::Load(m_panel->GetContent().GetDefaultStyle());
    m_savedSize = saved.size;
    if (saved.text && saved.size.cx && saved.size.cy)
        m_panel->SetContent(std::move(*saved.text));
}

void CSigningTextTool::SaveSettings() const
{
    SigningStore::Save(m_savedSize, m_panel->GetContent());
}

void CSigningTextTool::SetProperty(std::shared_ptr<SigningProperty> property)
{
    if (!property)
        return;
    // The new description must be in place before Reanchor, which reads its anchor.
    m_property = std::move(property);
    const SigningDefaultProperty& font = *m_property->font;
    m_panel->SetRangeFont(0, RangeEnd(), &font.font, font.colour);
    Reanchor();
    RequestRepaint();
}

void CSigningTextTool::SetAnchor(int anchor)
{
    // Written into the shared description, so other holders of it see the new anchor too.
    m_property->anchor = anchor;
    Reanchor();
    ApplyAnchorAlignment();
    RequestRepaint();
}

void CSigningTextTool::SetFontName(const std::u16string& face)
{
    m_panel->SetFontName(0, RangeEnd(), face);
    RefreshLayout();
}

void CSigningTextTool::SetFontSize(unsigned size)
{
    m_panel->SetFontSize(0, RangeEnd(), size);
    RefreshLayout();
}

void CSigningTextTool::SetBold(bool on)
{
    m_panel->SetBold(0, RangeEnd(), on);
    RefreshLayout();
}

void CSigningTextTool::SetUnderline(bool on)
{
    m_panel->SetUnderline(0, RangeEnd(), on);
    RefreshLayout();
}

void CSigningTextTool::SetItalic(bool on)
{
    m_panel->SetItalic(0, RangeEnd(), on);
    RefreshLayout();
}

void CSigningTextTool::SetStrikeOut(bool on)
{
    m_panel->SetStrikeOut(0, RangeEnd(), on);
    RefreshLayout();
}

void CSigningTextTool::SetTextColor(COLORREF colour)
{
    m_panel->SetTextColor(0, RangeEnd(), colour);
    RefreshLayout();
}

} // namespace editor::tools
