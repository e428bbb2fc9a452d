/*
 * Ties a C++ object to a dialog window and sends the window's messages through the object's
 * message map. DoModal or Create announces the object with PushCreating, StartDialogProc claims it
 * when a message arrives and puts the procedure from GetDialogProc in its own place, and
 * DialogProc then dispatches. The object's m_dwState and m_pCurrentMsg decide when the tie ends:
 * WM_NCDESTROY sets a flag, and the outermost running message does the clean-up and calls
 * OnFinalMessage.
 */
#pragma once

// ATL's dialog classes: CDialogImplBaseT, CDialogImpl and WTL's CSimpleDialog. The dialog
// finds its C++ object through a window property, as CWindowImpl does; the dialog procedure
// is set at the dialog's first message (WM_SETFONT or WM_INITDIALOG).

#include "atlwin.h"

template <class TBase = CWindow> class CDialogImplBaseT : public CWindowImplRoot<TBase> {
public:
    // Read once, when StartDialogProc binds the window; an override takes effect from the message
    // after that one.
    virtual DLGPROC GetDialogProc() { return &DialogProc; }

    static CDialogImplBaseT* FromHandle(HWND hwnd)
    {
        return static_cast<CDialogImplBaseT*>(::GetPropW(hwnd, PropName()));
    }

    static INT_PTR StartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        // With no object to bind, the start procedure stays installed, so the next message tries
        // again.
        auto* self = atl_detail::BindCreating<CDialogImplBaseT>(hWnd, PropName());
        if (!self)
            return FALSE;
        ::SetWindowLongPtrW(hWnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(self->GetDialogProc()));
        // The binding message is dispatched too; otherwise the message map would miss it.
        return DialogProc(hWnd, uMsg, wParam, lParam);
    }

    static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        CDialogImplBaseT* self = FromHandle(hWnd);
        if (!self)
            return FALSE;
        MSG msg { hWnd, uMsg, wParam, lParam, 0, { 0, 0 } };
        // Handlers can cause nested messages. The outer message is kept on the stack and put back
        // afterwards; a null outer marks the outermost call.
        const MSG* outer = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &msg;
        LRESULT result = 0;
        BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0);
        self->m_pCurrentMsg = outer;
        if (uMsg == WM_NCDESTROY)
            self->m_dwState |= WINSTATE_DESTROYED;
        INT_PTR answer = FALSE;
        if (handled) {
            // The dialog manager takes the answer to these messages straight from the return
            // value. For others, TRUE means handled, and the real result travels in
            // DWLP_MSGRESULT.
            switch (uMsg) {
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_INITDIALOG:
            case WM_QUERYDRAGICON:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC: answer = static_cast<INT_PTR>(result); break;
            default:
                if (uMsg != WM_NCDESTROY)
                    ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
                answer = TRUE;
                break;
            }
        }
        // The last message: the object may delete itself once no outer message runs in it.
        if ((self->m_dwState & WINSTATE_DESTROYED) && !outer) {
            // If a WM_COMMAND handler destroys the window, WM_NCDESTROY runs nested and leaves
            // just the flag; this block runs when WM_COMMAND unwinds. OnFinalMessage comes last
            // because self may be gone after it, and the return value is a local.
            self->m_dwState &= ~WINSTATE_DESTROYED;
            self->m_hWnd = nullptr;
            ::RemovePropW(hWnd, PropName());
            self->OnFinalMessage(hWnd);
        }
        return answer;
    }

    BOOL MapDialogRect(LPRECT rect) { return ::MapDialogRect(this->m_hWnd, rect); }

    virtual void OnFinalMessage(HWND /*hWnd*/) { }

protected:
    // Converts to the base pointer before it becomes void*, because FromHandle casts the stored
    // void* back to this same type. A derived pointer could hold a different address.
    static void* Creating(CDialogImplBaseT* self) { return self; }

private:
    static inline const char s_tag = 0;
    static LPCWSTR PropName()
    {
        // Static, so the pointer from c_str() stays valid after the return.
        static const std::u16string name = atl_detail::PropertyName("Dialog", &s_tag);
        return name.c_str();
    }
};

// A dialog on the template T::IDD (registered with user::RegisterDialogResource).
template <class T, class TBase = CWindow> class CDialogImpl : public CDialogImplBaseT<TBase> {
public:
    using Base = CDialogImplBaseT<TBase>;

    // Blocks until EndDialog is called, and returns the value given there. T must supply IDD.
    INT_PTR DoModal(HWND parent = ::GetActiveWindow(), LPARAM init = 0)
    {
        void* self = Base::Creating(this);
        atl_detail::PushCreating(self);
        INT_PTR result = ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(static_cast<T*>(this)->IDD),
            parent, &Base::StartDialogProc, init);
        atl_detail::DropCreating(self);
        return result;
    }

    // Returns while the dialog is still open, so the object must outlive the window. Close it with
    // DestroyWindow; EndDialog belongs to DoModal.
    HWND Create(HWND parent, LPARAM init = 0)
    {
        void* self = Base::Creating(this);
        atl_detail::PushCreating(self);
        HWND hwnd = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(static_cast<T*>(this)->IDD),
            parent, &Base::StartDialogProc, init);
        atl_detail::DropCreating(self);
        return hwnd;
    }

    BOOL EndDialog(int result) { return ::EndDialog(this->m_hWnd, result); }
    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }
};

// A modal dialog without code of its own: centred, ended by IDOK..IDNO with that id.
template <WORD t_wDlgTemplateID, BOOL t_bCenter = TRUE> class CSimpleDialog : public CDialogImplBaseT<CWindow> {
public:
    enum { IDD = t_wDlgTemplateID };

    // IDOK to IDNO are the ids 1 to 7, so Cancel, Abort, Retry, Ignore and Yes close the dialog as
    // well.
    BEGIN_MSG_MAP(CSimpleDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_RANGE_HANDLER(IDOK, IDNO, OnCloseCmd)
    END_MSG_MAP()

    INT_PTR DoModal(HWND parent = ::GetActiveWindow())
    {
        void* self = Creating(this);
        atl_detail::PushCreating(self);
        INT_PTR result
            = ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), parent, &StartDialogProc, 0);
        atl_detail::DropCreating(self);
        return result;
    }

    // TRUE lets the dialog manager give the focus to the default control.
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
    {
        if (t_bCenter)
            CenterWindow();
        return TRUE;
    }

    LRESULT OnCloseCmd(WORD, WORD wID, HWND, BOOL&)
    {
        ::EndDialog(m_hWnd, wID);
        return 0;
    }
};
