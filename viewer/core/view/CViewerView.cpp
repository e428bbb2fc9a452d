/*
 * Owns the viewer's main frame and its child windows, one per type, and switches between them. The
 * factories must be set before Init, which builds the frame; ShowViewerWnd then makes windows on
 * demand through GetViewerWnd, hides the previous one and records its type on the back stack. Exit
 * destroys the windows before the frame.
 */
#include "core/view/CViewerView.h"

#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerWndBase.h"
#include "core/app/UiTextTable.h"
#include "winuser.h"

namespace viewer {

using namespace common;

const CRTTI CViewerView::s_class { "CViewerView", &CZPViewBase::s_class };

namespace {

MainFrameFactory& FrameFactory()
{
    // Built on first use, so a factory can be set even during static initialisation.
    static MainFrameFactory factory;
    return factory;
}

ViewerWndFactory& WndFactory()
{
    static ViewerWndFactory factory;
    return factory;
}

} // namespace

void SetMainFrameFactory(MainFrameFactory factory)
{
    FrameFactory() = std::move(factory);
}

void SetViewerWndFactory(ViewerWndFactory factory)
{
    WndFactory() = std::move(factory);
}

CViewerView::CViewerView() = default;

CViewerView::~CViewerView()
{
    m_backStack.clear();
    // Points into m_windows, so it is cleared before the objects go.
    m_current = nullptr;
    m_windows.clear();
}

CViewerModel* CViewerView::GetViewerModel() const
{
    IZPModelBase* model = GetModel();
    // The cast is made only after the class check; a missing or different model gives null.
    return model && IsSameClass(model->GetClass(), CViewerModel::s_class) ? static_cast<CViewerModel*>(model) : nullptr;
}

CViewerControl* CViewerView::GetViewerControl() const
{
    IZPControlBase* control = GetControl();
    return control && IsSameClass(control->GetClass(), CViewerControl::s_class) ? static_cast<CViewerControl*>(control)
                                                                                : nullptr;
}

int CViewerView::Init()
{
    m_backStack.push_back(kWndNone);
    if (!FrameFactory())
        return 0;
    m_mainFrame = FrameFactory()(*this);
    if (!m_mainFrame)
        return 0;
    m_backStack.push_back(kWndNone);
    const std::u16string title = UiTextTable::GetInstance()->GetText(u"DLG_TITLE");
    return m_mainFrame->CreateFrame(title.c_str()) ? 1 : 0;
}

int CViewerView::Exit()
{
    for (auto& [type, window] : m_windows) {
        // The system window goes first, while its object still exists.
        if (window && window->m_hWnd)
            window->DestroyWindow();
    }
    m_current = nullptr;
    m_windows.clear();
    // A frame still open is closed while the model it saves to is there.
    if (const HWND frame = GetMainFrameHwnd(); frame && IsWindow(frame))
        DestroyWindow(frame);
    return 1;
}

CViewerWndBase* CViewerView::GetViewerWnd(int type, int create)
{
    // m_windows owns the object; callers get a borrowed pointer, which may be null.
    if (const auto found = m_windows.find(type); found != m_windows.end())
        return found->second.get();
    if (!create)
        return nullptr;
    std::unique_ptr<CViewerWndBase> window = WndFactory() ? WndFactory()(type, *this) : nullptr;
    CViewerWndBase* made = window.get();
    // A failed factory is remembered as null and not asked again for that type.
    m_windows.emplace(type, std::move(window));
    return made;
}

int CViewerView::ShowViewerWnd(int type, int create, LPARAM argument)
{
    const HWND frame = GetMainFrameHwnd();
    // Holds back drawing during the switch. Each return path must release it with a null call, or
    // the frame would stay frozen.
    LockWindowUpdate(frame);
    const int previousType = m_currentType;
    int created = 0;
    CViewerWndBase* window = GetViewerWnd(type, create);
    // No window object for the type: nothing to show, and the one in front stays.
    if (!window) {
        LockWindowUpdate(nullptr);
        return 0;
    }
    if (create) {
        if (!window->m_hWnd) {
            created = 1;
            // On failure the current type and the back stack are unchanged. The object stays in
            // m_windows, so a later call can try again while its handle is null.
            if (!window->CreateWnd(frame, argument)) {
                LockWindowUpdate(nullptr);
                return 0;
            }
        }
        if (m_mainFrame)
            m_mainFrame->SetCurrentWindow(window);
        CViewerWndBase* previous = previousType == kWndNone ? nullptr : GetViewerWnd(previousType, 0);
        if (previous && previous->m_hWnd) {
            // The top entry is replaced, not added to: from none, none, a switch from A to B
            // leaves none, A, and one from B to C leaves none, B. A stack of one entry grows to
            // two.
            if (m_backStack.size() > 1)
                m_backStack.pop_back();
            ::ShowWindow(previous->m_hWnd, SW_HIDE);
            m_backStack.push_back(previousType);
        }
        LockWindowUpdate(window->m_hWnd);
        ::ShowWindow(window->m_hWnd, SW_SHOW);
        LockWindowUpdate(nullptr);
    } else if (m_mainFrame) {
        // Without create, the frame is only told of the window; nothing is hidden or shown here.
        m_mainFrame->SetCurrentWindow(window);
    }
    m_currentType = type;
    LockWindowUpdate(nullptr);
    // Repaints at once what was held back.
    if (frame)
        RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    m_current = window;
    int shown = 1;
    window->OnShowChanged(&shown, &created);
    // Told last, when m_currentType and m_current already describe the new window.
    if (m_listener)
        m_listener->OnViewChanged(previousType, type);
    return 1;
}

void CViewerView::PopBackType()
{
    // The bottom entry is never popped, so the stack does not become empty here.
    if (m_backStack.size() >= 2)
        m_backStack.pop_back();
}

void CViewerView::ResetBackStack()
{
    m_backStack.clear();
    m_backStack.push_back(kWndNone);
}

} // namespace viewer
