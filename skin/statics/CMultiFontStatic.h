#pragma once

// Runs of text, each in its own font and colour, flowing on and wrapping character by character.

#include "SkinPaint.h"
#include "atlwin.h"

#include <string>
#include <vector>

namespace skin {

struct MultiFontRun {
    std::u16string text;
    HFONT font { nullptr }; // not owned
    COLORREF colour { 0 };
};

class CMultiFontStatic : public CWindowImpl<CMultiFontStatic> {
public:
    DECLARE_WND_SUPERCLASS(u"SkinMultiFontStatic", u"STATIC")

    BEGIN_MSG_MAP(CMultiFontStatic)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    END_MSG_MAP()

    BOOL SubclassWindow(HWND hwnd);
    void SetRuns(const std::vector<MultiFontRun>& runs);
    void AddRun(const MultiFontRun& run);
    void AddText(const std::u16string& text, HFONT font, COLORREF colour) { AddRun({ text, font, colour }); }
    void ClearRuns();
    void Clear() { ClearRuns(); }
    void SetLineSpacing(int spacing) { m_lineSpacing = spacing; }
    void CaptureBackground(HDC parentDC);
    void CreateBackgroundDC(HDC parentDC) { CaptureBackground(parentDC); }
    // Lays the runs out on the window's DC and sizes the window to where the text ended.
    void FitWidth();
    void FitToText() { FitWidth(); }

    // Draws the runs into `client`; returns the right edge where the last run ended.
    int LayOut(HDC dc, const RECT& client) const;

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

    std::vector<MultiFontRun> m_runs;
    int m_lineSpacing { 0 };
    CBackgroundCopy m_background;
};

} // namespace skin
