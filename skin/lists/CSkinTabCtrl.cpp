/*
 * Turns clicks on a row of image buttons into page switches. AddTab gives each button a command id
 * made from its index, the button's WM_COMMAND brings that id back, and SelectTab marks the tab,
 * makes its page if there is none yet and has ShowPage place it. Adding a tab does not position
 * it: LayoutTabs does, on WM_SIZE or when called.
 */
#include "lists/CSkinTabCtrl.h"

#include "SkinPaint.h"
#include "buttons/CImageButton.h"

namespace skin {

// Defined here, not in the header, because the header only declares CImageButton and the
// unique_ptr needs the full type to delete it.
SkinTabRecord::SkinTabRecord() = default;
SkinTabRecord::~SkinTabRecord() = default;

CSkinTabCtrl::CSkinTabCtrl() = default;

CSkinTabCtrl::~CSkinTabCtrl()
{
    m_tabs.clear(); // the button windows go with the control's window
}

// The control must already have its window, as the button is made as its child. The creator is
// kept as a plain pointer and must live until the tab is first selected.
void CSkinTabCtrl::AddTab(ISkinTabPage* creator, CImage* image)
{
    auto record = std::make_unique<SkinTabRecord>();
    record->creator = creator;
    // The id is the index plus kFirstCommand, so the third tab gets 1002. OnCommand accepts ids up
    // to kLastCommand, which limits how many tabs can be clicked.
    record->commandId = kFirstCommand + int(m_tabs.size());
    record->button = std::make_unique<CImageButton>();
    record->button->Create(
        m_hWnd, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, record->commandId);
    record->button->SetImage(image, Gdiplus::ImageFormatPNG, 4);
    m_tabs.push_back(std::move(record));
}

void CSkinTabCtrl::SelectTab(size_t index)
{
    if (index >= m_tabs.size())
        return;
    // Clearing every tab first keeps at most one selected, whatever was selected before.
    for (auto& tab : m_tabs) {
        tab->selected = 0;
        tab->button->SetCheckState(0);
    }
    SkinTabRecord& tab = *m_tabs[index];
    // A creator that returns null is asked again at the next selection.
    if (!tab.page && tab.creator)
        tab.page = tab.creator->CreatePage(m_hWnd);
    tab.selected = 1;
    tab.button->SetCheckState(1);
    ShowPage(index);
}

void CSkinTabCtrl::ShowPage(size_t index)
{
    if (index >= m_tabs.size())
        return;
    // All pages are hidden before the new one is looked at, so a tab without a page leaves the
    // area empty.
    for (auto& tab : m_tabs)
        if (tab->page)
            ::ShowWindow(tab->page, SW_HIDE);
    SkinTabRecord& tab = *m_tabs[index];
    if (!tab.page || !tab.button)
        return;
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    // The page starts under the button: in a client 300 high with a button of 40, it sits at 40
    // and is 260 high.
    const int top = tab.button->GetImageHeight();
    ::SetWindowPos(tab.page, nullptr, client.left, top, client.right - client.left, client.bottom - top,
        SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CSkinTabCtrl::LayoutTabs()
{
    int x = 0;
    for (auto& tab : m_tabs) {
        const int w = tab->button->GetStateWidth();
        ::SetWindowPos(
            tab->button->m_hWnd, nullptr, x, 0, w, tab->button->GetImageHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
        x += w;
    }
    // The page is placed again because the client size may have changed.
    for (size_t i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i]->selected)
            ShowPage(i);
}

LRESULT CSkinTabCtrl::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    RECT client = paint.client();
    HBRUSH brush = CreateSolidBrush(RGB(237, 237, 237));
    FillRect(paint.dc(), &client, brush);
    DeleteObject(brush);
    return 0;
}

LRESULT CSkinTabCtrl::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    LayoutTabs();
    return 0;
}

LRESULT CSkinTabCtrl::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int id = LOWORD(wParam);
    // A high word of 0 is a button click. Anything else, or an id outside the tab range, is left
    // to other handlers.
    if (HIWORD(wParam) != 0 || id < kFirstCommand || id > kLastCommand) {
        handled = FALSE;
        return 0;
    }
    SelectTab(size_t(id - kFirstCommand));
    return 0;
}

} // namespace skin
