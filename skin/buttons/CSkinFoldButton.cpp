/*
 * Paints a section's header bar and turns clicks and drags into changes of its fold state.
 * OnCreate builds the arrow lists and registers the drop target, so the arrows and the drag choice
 * have to be set before the window is created. OnPaint works from left to right, each piece moving
 * x on for the next. Both a completed click and a drag entering a folded header go through
 * SetFolded and then PostNotify, so the target is told after the state has changed.
 */
#include "buttons/CSkinFoldButton.h"

#include "common/dragdrop/CIDropTarget.h"
#include "SkinPaint.h"
#include "ole2.h"

#include <vector>

using namespace common;

namespace skin {

namespace {

constexpr int kCaptionX = 15;
constexpr int kTextGap = 5;
constexpr COLORREF kSubTextColour = RGB(68, 174, 61);
constexpr UINT kTextFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;

} // namespace

CSkinFoldButton::CSkinFoldButton()
{
    m_font.Acquire(8, FW_BOLD, 0);
}

CSkinFoldButton::~CSkinFoldButton()
{
    if (m_dropTarget) {
        if (m_hWnd && ::IsWindow(m_hWnd))
            RevokeDragDrop(m_hWnd);
        m_dropTarget->Release();
    }
}

void CSkinFoldButton::SetImages(CImage* background, CImage* foldedArrow, CImage* unfoldedArrow)
{
    // The pointers are kept, not the images, and the background is read at each paint, so it has
    // to stay alive as long as the button paints.
    m_background = background;
    m_foldedArrow = foldedArrow;
    m_unfoldedArrow = unfoldedArrow;
}

void CSkinFoldButton::SetNotify(HWND target, WORD id)
{
    m_notify = target;
    m_id = id;
}

void CSkinFoldButton::Repaint()
{
    if (m_hWnd) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
    }
}

void CSkinFoldButton::SetFolded(int folded)
{
    m_folded = folded;
    Repaint();
}

void CSkinFoldButton::SetSubText(LPCWSTR text)
{
    m_subText = text ? text : u"";
    Repaint();
}

void CSkinFoldButton::SetTopLine(int show, int repaint)
{
    m_topLine = show;
    if (repaint)
        Repaint();
}

void CSkinFoldButton::PostNotify()
{
    // Posted, so the target acts after this handler has returned; without a target or with id 0
    // nothing is sent.
    if (m_notify && m_id)
        ::PostMessageW(m_notify, WM_COMMAND, MAKEWPARAM(m_id, 0), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CSkinFoldButton::OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // Replaces a target given earlier with the parent; the id stays, so SetNotify with another
    // window belongs after creation.
    m_notify = create ? create->hwndParent : ::GetParent(m_hWnd);
    if (m_foldedArrow)
        m_foldedList.Create(m_foldedArrow, Gdiplus::ImageFormatPNG, 4);
    if (m_unfoldedArrow)
        m_unfoldedList.Create(m_unfoldedArrow, Gdiplus::ImageFormatPNG, 4);
    if (m_acceptDrags == 1) {
        // RegisterDragDrop needs OLE initialised on the thread.
        OleInitialize(nullptr);
        m_dropTarget = new CIDropTarget(m_hWnd);
        m_dropTarget->AddRef();
        if (RegisterDragDrop(m_hWnd, m_dropTarget) == S_OK) {
            m_dropTarget->AddFormat(FORMATETC { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL });
        } else {
            m_dropTarget->Release();
            m_dropTarget = nullptr;
        }
    }
    return 0;
}

LRESULT CSkinFoldButton::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // A nonzero wParam serves as the DC to paint on; zero leads to BeginPaint.
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    RECT client = paint.client();
    const int w = client.right, h = client.bottom;
    const int frame = m_pressed ? 2 : m_hover ? 1 : 0;
    if (m_background && !m_background->IsNull()) {
        // The strip holds four frames side by side: at 400 wide each has 100, and hover reads from
        // x = 100, stretched to the client area.
        const int fw = m_background->GetWidth() / 4;
        m_background->AlphaBlend(dc, 0, 0, w, h, frame * fw, 0, fw, m_background->GetHeight());
    }
    if (m_topLine) {
        RECT line { 0, 0, w, 1 };
        HBRUSH brush = CreateSolidBrush(m_lineColour);
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
    std::vector<WCHAR> buffer(size_t(::GetWindowTextLengthW(m_hWnd)) + 1);
    ::GetWindowTextW(m_hWnd, buffer.data(), int(buffer.size()));
    const std::u16string caption = buffer.data();
    int x = kCaptionX;
    const CGDIPImageList& arrows = m_folded ? m_foldedList : m_unfoldedList;
    if (arrows.HasImages()) {
        const int aw = arrows.GetWidth() / 4, ah = arrows.GetHeight();
        int y = (h - ah) / 2;
        // An arrow without a caption is centred: 20 wide in 200 gives x = 90.
        if (caption.empty()) {
            x = (w - aw) / 2;
            y += 1;
        }
        DrawGdiplusImage(dc, arrows[frame], x, y, 0);
        x += aw;
    }
    HGDIOBJ oldFont = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = ::SetTextColor(dc, RGB(0, 0, 0));
    if (!caption.empty()) {
        RECT r = client;
        r.left = x + kTextGap;
        DrawTextW(dc, caption.c_str(), int(caption.size()), &r, kTextFormat);
        // DT_CALCRECT only measures, giving the caption's right end: text from 30 that is 60 wide
        // ends at 90, so the second text starts at 95.
        RECT measured = r;
        DrawTextW(dc, caption.c_str(), int(caption.size()), &measured, kTextFormat | DT_CALCRECT);
        x = measured.right;
    }
    if (!m_subText.empty()) {
        ::SetTextColor(dc, kSubTextColour);
        RECT r = client;
        r.left = x + kTextGap;
        DrawTextW(dc, m_subText.c_str(), int(m_subText.size()), &r, kTextFormat);
    }
    ::SetTextColor(dc, oldColour);
    if (oldFont)
        SelectObject(dc, oldFont);
    return 0;
}

LRESULT CSkinFoldButton::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinFoldButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&)
{
    // Leave tracking is asked for once per entry; OnMouseLeave clears the flag and so arms the
    // next one.
    if (!m_hover) {
        TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hWnd, 0 };
        TrackMouseEvent(&track);
        m_hover = 1;
        Repaint();
    }
    return 0;
}

LRESULT CSkinFoldButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_hover = 0;
    Repaint();
    return 0;
}

LRESULT CSkinFoldButton::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&)
{
    // Capture then brings the release here even when the mouse has left the button.
    m_pressed = 1;
    Repaint();
    ::SetCapture(m_hWnd);
    return 0;
}

LRESULT CSkinFoldButton::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // A drag let go over the button is not a click: only a press made on it toggles it.
    if (!m_pressed)
        return 0;
    ::ReleaseCapture();
    m_pressed = 0;
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    // Letting go outside cancels the click: the fold state stays and nothing is posted.
    if (PtInRect(&client, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) })) {
        SetFolded(m_folded ? 0 : 1);
        PostNotify();
    }
    Repaint();
    return 0;
}

LRESULT CSkinFoldButton::OnDragEnter(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (auto* drag = reinterpret_cast<DropTargetEvent*>(wParam); drag && drag->pdwEffect)
        *drag->pdwEffect = DROPEFFECT_NONE;
    // Unfolds only, so a drag over an open section leaves its state alone and posts nothing.
    if (m_folded) {
        SetFolded(0);
        PostNotify();
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinFoldButton::OnDragOver(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (auto* drag = reinterpret_cast<DropTargetEvent*>(wParam); drag && drag->pdwEffect)
        *drag->pdwEffect = DROPEFFECT_NONE; // never takes a drop
    return 0;
}

} // namespace skin
