/*
 * Holds the fold state, the pictures and the drawing options of one section header and routes its
 * window messages. Fold state, hover and pressed flags are plain fields that OnPaint reads, so a
 * handler changes a field and then repaints. Several setters are two names for the same field. The
 * arrow images and the drag choice take effect through OnCreate, the line's colour at the next
 * paint.
 */
#pragma once

// The header bar of a collapsible section: background strip, fold arrow, bold caption and an
// optional green second text. A click toggles it and tells a target; files dragged over a
// folded section unfold it.

#include "Grafolo.h"
#include "SkinFont.h"
#include "atlimage.h"
#include "atlwin.h"

#include <string>

namespace common { class CIDropTarget; }

namespace skin {

class CSkinFoldButton : public CWindowImpl<CSkinFoldButton> {
public:
    // With CS_DBLCLKS the second press of a double click arrives as WM_LBUTTONDBLCLK, which the
    // map has no entry for, so a double click toggles once.
    DECLARE_WND_CLASS_EX(u"SkinFoldButton", CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(CSkinFoldButton)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_USER + 31, OnDragEnter)
    MESSAGE_HANDLER(WM_USER + 32, OnDragOver)
    END_MSG_MAP()

    CSkinFoldButton();
    ~CSkinFoldButton() override;

    void SetImages(CImage* background, CImage* foldedArrow, CImage* unfoldedArrow);
    void SetNotify(HWND target, WORD id);
    void SetFolded(int folded);
    int GetFolded() const { return m_folded; }
    // The viewer's names: opened is the contrary of folded.
    void SetOpened(int opened) { SetFolded(opened ? 0 : 1); }
    int IsOpened() const { return m_folded ? 0 : 1; }
    void SetSubText(LPCWSTR text);
    void SetTopLine(int show, int repaint);
    void SetDrawLine(int show, int repaint) { SetTopLine(show, repaint); }
    // Does not repaint by itself, unlike SetFolded and SetSubText.
    void SetTopLineColor(COLORREF colour) { m_lineColour = colour; }
    void SetLineColor(COLORREF colour) { m_lineColour = colour; }
    // Only the value 1 registers a drop target, and only while the window is being created.
    void SetAcceptDrag(int accept) { m_acceptDrags = accept; }
    void SetDropTarget(int accept) { m_acceptDrags = accept; }
    bool HasDropTarget() const { return m_dropTarget != nullptr; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    // OnPaint copies a finished buffer over the client area, so nothing is erased first.
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragEnter(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragOver(UINT, WPARAM, LPARAM, BOOL&);
    void PostNotify();
    void Repaint();

    HWND m_notify { nullptr };
    WORD m_id { 0 };
    CSkinFont m_font;
    // The three images belong to the caller; the button never deletes them.
    CImage* m_background { nullptr };
    CImage* m_foldedArrow { nullptr };
    CImage* m_unfoldedArrow { nullptr };
    CGDIPImageList m_foldedList;
    CGDIPImageList m_unfoldedList;
    std::u16string m_subText;
    int m_topLine { 0 };
    COLORREF m_lineColour { RGB(83, 83, 83) };
    int m_folded { 0 };
    int m_hover { 0 };
    int m_pressed { 0 };
    // Null after a failed registration; otherwise holds one reference, which the destructor gives
    // back.
    common::CIDropTarget* m_dropTarget { nullptr };
    int m_acceptDrags { 1 };
};

} // namespace skin
