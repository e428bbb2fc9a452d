#pragma once

// A row of image buttons as tabs along the top and, under them, the page of the selected tab.
// Each page is made the first time its tab is selected.

#include "atlimage.h"
#include "atlwin.h"

#include <memory>
#include <vector>

namespace skin {

class CImageButton;

// Makes a tab's page window inside the tab control.
class ISkinTabPage {
public:
    virtual ~ISkinTabPage() = default;
    virtual HWND CreatePage(HWND parent) = 0;
};

struct SkinTabRecord {
    HWND page { nullptr };
    std::unique_ptr<CImageButton> button;
    ISkinTabPage* creator { nullptr }; // the owner's
    int commandId { 0 };
    int selected { 0 };
    SkinTabRecord();
    ~SkinTabRecord();
};

class CSkinTabCtrl : public CWindowImpl<CSkinTabCtrl> {
public:
    DECLARE_WND_CLASS_EX(u"SkinTabCtrl", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kFirstCommand = 1000;
    static constexpr int kLastCommand = 2000;

    BEGIN_MSG_MAP(CSkinTabCtrl)
    MESSAGE_HANDLER(WM_CREATE, OnZero)
    MESSAGE_HANDLER(WM_DESTROY, OnZero)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnZero)
    MESSAGE_HANDLER(WM_NCHITTEST, OnZero)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    CSkinTabCtrl();
    ~CSkinTabCtrl() override;

    void AddTab(ISkinTabPage* creator, CImage* image);
    void SelectTab(size_t index);
    void ShowPage(size_t index);
    void LayoutTabs();
    size_t TabCount() const { return m_tabs.size(); }
    const SkinTabRecord& Tab(size_t index) const { return *m_tabs[index]; }

private:
    LRESULT OnZero(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);

    std::vector<std::unique_ptr<SkinTabRecord>> m_tabs;
};

} // namespace skin
