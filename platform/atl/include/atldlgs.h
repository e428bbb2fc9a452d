/*
 * Wraps the common file dialogs and the folder browser in class templates that fill the Win32
 * structure, run the dialog and keep the result in the object. The structure carries a T pointer
 * to a static callback, which stores the dialog's window in m_hWnd and calls the handlers on T.
 * Handlers are found at compile time: a function in T hides the default of the same name, with no
 * virtual call. DoModal clears m_hWnd on return, so the methods that talk to the window are for
 * use inside handlers, while paths and item lists are read afterwards.
 */
#pragma once

// WTL's file and folder dialog classes over commdlg.h and SHBrowseForFolderW. Needs the shell
// library (a target that includes this links `shell`).

#include "atlwin.h"
#include "commdlg.h"

#include <string>
#include <vector>

// The Explorer-style file dialog. m_hWnd is the hook's child dialog; GetParent() of it is the
// file dialog itself. T may define OnInitDone, OnFileOK, OnFolderChange, OnSelChange and
// OnTypeChange (LPOFNOTIFYW) to handle the notices.
template <class T> class CFileDialogImpl {
public:
    // Points into this object's own arrays, so the object has to stay where it is while the dialog
    // uses them.
    OPENFILENAMEW m_ofn {};
    BOOL m_bOpenFileDialog;
    WCHAR m_szFileTitle[MAX_PATH] {};
    WCHAR m_szFileName[MAX_PATH] {};
    // Set by HookProc at WM_INITDIALOG and null again once DoModal is done.
    HWND m_hWnd { nullptr };

    CFileDialogImpl(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
        DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr, HWND hWndParent = nullptr)
        : m_bOpenFileDialog(bOpenFileDialog)
    {
        m_ofn.lStructSize = sizeof(m_ofn);
        m_ofn.lpstrFile = m_szFileName;
        m_ofn.nMaxFile = MAX_PATH;
        m_ofn.lpstrDefExt = lpszDefExt;
        m_ofn.lpstrFileTitle = m_szFileTitle;
        m_ofn.nMaxFileTitle = MAX_PATH;
        // The hook is called only if OFN_ENABLEHOOK is set, and OFN_EXPLORER makes it receive CDN_
        // notices. A hooked dialog is not resizable unless OFN_ENABLESIZING asks for it. Caller
        // flags are added to these three and can't remove them.
        m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
        m_ofn.lpstrFilter = lpszFilter;
        m_ofn.hwndOwner = hWndParent;
        m_ofn.lpfnHook = &HookProc;
        if (lpszFileName) {
            std::u16string name = lpszFileName;
            // Leaves room for the terminator: at most 259 characters are kept of a longer name.
            name = name.substr(0, MAX_PATH - 1);
            std::copy(name.begin(), name.end(), m_szFileName);
            m_szFileName[name.size()] = u'\0';
        }
    }
    virtual ~CFileDialogImpl() = default;

    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow())
    {
        // An owner given to the constructor wins over the argument.
        if (!m_ofn.hwndOwner)
            m_ofn.hwndOwner = hWndParent;
        // Cast to T* first, because HookProc turns the number straight back into a T*.
        m_ofn.lCustData = reinterpret_cast<LPARAM>(static_cast<T*>(this));
        BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
        m_hWnd = nullptr;
        // A failed call gives IDCANCEL too, just as when the user cancels.
        return ok ? IDOK : IDCANCEL;
    }

    HWND GetFileDialogWindow() const { return ::GetParent(m_hWnd); }
    std::u16string GetFolderPath() const { return Query(CDM_GETFOLDERPATH); }
    std::u16string GetFilePath() const { return Query(CDM_GETFILEPATH); }
    std::u16string GetSpec() const { return Query(CDM_GETSPEC); }

    // Defaults for the notices. A handler in T needs the same name and must accept an LPOFNOTIFYW;
    // OnFileOK also has to return something testable as true or false.
    void OnInitDone(LPOFNOTIFYW) { }
    BOOL OnFileOK(LPOFNOTIFYW) { return TRUE; }
    void OnFolderChange(LPOFNOTIFYW) { }
    void OnSelChange(LPOFNOTIFYW) { }
    void OnTypeChange(LPOFNOTIFYW) { }

    static UINT_PTR HookProc(HWND hWnd, UINT uMsg, WPARAM, LPARAM lParam)
    {
        // For this message lParam is the OPENFILENAMEW passed to the dialog, the one place where
        // the hook is handed the object. The window property keeps it for later messages, which
        // carry no such pointer.
        if (uMsg == WM_INITDIALOG) {
            auto* ofn = reinterpret_cast<LPOPENFILENAMEW>(lParam);
            T* self = reinterpret_cast<T*>(ofn->lCustData);
            self->m_hWnd = hWnd;
            ::SetPropW(hWnd, u"WtlFileDialog", self);
            return TRUE;
        }
        if (uMsg == WM_NCDESTROY)
            ::RemovePropW(hWnd, u"WtlFileDialog");
        if (uMsg != WM_NOTIFY)
            return FALSE;
        T* self = static_cast<T*>(::GetPropW(hWnd, u"WtlFileDialog"));
        auto* notify = reinterpret_cast<LPOFNOTIFYW>(lParam);
        // A notice that comes before the property is set, or after its removal, is left to the
        // default handling.
        if (!self || !notify)
            return FALSE;
        switch (notify->hdr.code) {
        case CDN_INITDONE: self->OnInitDone(notify); return FALSE;
        case CDN_FOLDERCHANGE: self->OnFolderChange(notify); return FALSE;
        case CDN_SELCHANGE: self->OnSelChange(notify); return FALSE;
        case CDN_TYPECHANGE: self->OnTypeChange(notify); return FALSE;
        // Refusing takes two steps: a nonzero DWLP_MSGRESULT and a TRUE return, without which the
        // stored value would not count. OnFileOK returning TRUE stores 0 and lets the dialog
        // close.
        case CDN_FILEOK: {
            // FALSE from the handler keeps the dialog open.
            LONG_PTR refuse = self->OnFileOK(notify) ? 0 : 1;
            ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, refuse);
            return TRUE;
        }
        default: return FALSE;
        }
    }

private:
    // Asks twice: first with no buffer to learn the size, then for the text. The size includes the
    // terminator, so a four-character path gives needed = 5, a string of 5 units, and a resize to
    // 4. Without a dialog, or when the answer is zero or negative, the result is empty.
    std::u16string Query(UINT message) const
    {
        HWND dialog = ::GetParent(m_hWnd);
        if (!dialog)
            return {};
        LRESULT needed = ::SendMessageW(dialog, message, 0, 0);
        if (needed <= 0)
            return {};
        std::u16string text(static_cast<size_t>(needed), u'\0');
        ::SendMessageW(dialog, message, static_cast<WPARAM>(needed), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(needed - 1));
        return text;
    }
};

// Usable as it is, with the default handlers; derive from CFileDialogImpl with your own T to
// handle notices.
class CFileDialog : public CFileDialogImpl<CFileDialog> {
public:
    using CFileDialogImpl<CFileDialog>::CFileDialogImpl;
};

// The multi-select open dialog: the names come back as full paths through GetFirstPathName
// and GetNextPathName. The buffer holds 32K characters.
template <class T> class CMultiFileDialogImpl : public CFileDialogImpl<T> {
public:
    static constexpr DWORD kBufferCharacters = 32768;

    // The base has already clipped the initial name into m_szFileName and aimed lpstrFile there.
    // The body copies that name into the larger buffer and redirects the structure. This can't
    // happen earlier, since m_buffer is built after the base.
    CMultiFileDialogImpl(LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr, DWORD dwFlags = OFN_HIDEREADONLY,
        LPCWSTR lpszFilter = nullptr, HWND hWndParent = nullptr)
        : CFileDialogImpl<T>(TRUE, lpszDefExt, lpszFileName, dwFlags | OFN_ALLOWMULTISELECT, lpszFilter, hWndParent)
        , m_buffer(kBufferCharacters, u'\0')
    {
        std::copy(this->m_szFileName, this->m_szFileName + MAX_PATH, m_buffer.begin());
        this->m_ofn.lpstrFile = m_buffer.data();
        this->m_ofn.nMaxFile = kBufferCharacters;
    }

    // Folder and name joined with "/"; false when nothing (more) was chosen.
    template <class S> bool GetFirstPathName(S& path)
    {
        // Starts the walk over, so the names can be read more than once.
        m_next = 0;
        return GetNextPathName(path);
    }
    template <class S> bool GetNextPathName(S& path)
    {
        std::u16string p;
        if (!Next(p))
            return false;
        // Goes through a pointer, so S can be any string class that takes an LPCWSTR. When there
        // is no name, path keeps its old value.
        path = p.c_str();
        return true;
    }

private:
    // Reads two layouts. Several files come as folder, names and an empty string: "/d", "a.txt",
    // "b.txt", "" yields "/d/a.txt", then "/d/b.txt", then false. One file is a full path followed
    // directly by the empty string, and is handed out once.
    bool Next(std::u16string& path)
    {
        const char16_t* base = m_buffer.data();
        if (!base[0])
            return false;
        std::u16string first = base;
        const char16_t* second = base + first.size() + 1;
        if (!*second) { // one file: the full path
            if (m_next > 0)
                return false;
            m_next = 1;
            path = first;
            return true;
        }
        const char16_t* at = second;
        // Walks from the first name on each call, skipping the m_next names already returned; an
        // empty string ends the list.
        for (size_t i = 0; i < m_next; ++i) {
            at += std::char_traits<char16_t>::length(at) + 1;
            if (!*at)
                return false;
        }
        if (!*at)
            return false;
        ++m_next;
        // A root folder already ends in a slash: "/" and "a.txt" give "/a.txt", not "//a.txt".
        path = first + (first.size() > 0 && first.back() == u'/' ? u"" : u"/") + at;
        return true;
    }

    std::vector<char16_t> m_buffer;
    // How many names have been handed out since GetFirstPathName.
    size_t m_next { 0 };
};

class CMultiFileDialog : public CMultiFileDialogImpl<CMultiFileDialog> {
public:
    using CMultiFileDialogImpl<CMultiFileDialog>::CMultiFileDialogImpl;
};

// The folder browser. SetInitialFolder selects (and by default expands) a folder when the
// dialog opens. T may define OnInitialized, OnSelChanged(LPITEMIDLIST) and
// OnValidateFailed(LPCWSTR) (nonzero keeps the dialog open).
template <class T> class CFolderDialogImpl {
public:
    BROWSEINFOW m_bi {};
    // Just the pointer is kept, so the caller's text must live until the dialog has opened.
    LPCWSTR m_lpstrInitialFolder { nullptr };
    LPITEMIDLIST m_pidlInitialSelection { nullptr };
    bool m_bExpandInitialSelection { false };
    WCHAR m_szFolderDisplayName[MAX_PATH] {};
    WCHAR m_szFolderPath[MAX_PATH] {};
    // Owned by this object: freed by the destructor and at the start of the next DoModal.
    // GetSelectedItem lends it, so callers must not free it or hold it beyond that.
    LPITEMIDLIST m_pidlSelected { nullptr };
    HWND m_hWnd { nullptr };

    CFolderDialogImpl(HWND hWndParent = nullptr, LPCWSTR lpstrTitle = nullptr, UINT uFlags = BIF_RETURNONLYFSDIRS)
    {
        m_bi.hwndOwner = hWndParent;
        m_bi.pszDisplayName = m_szFolderDisplayName;
        m_bi.lpszTitle = lpstrTitle;
        m_bi.ulFlags = uFlags;
        m_bi.lpfn = &BrowseCallbackProc;
    }
    virtual ~CFolderDialogImpl()
    {
        if (m_pidlSelected)
            ::ILFree(m_pidlSelected);
    }

    void SetInitialFolder(LPCWSTR lpstrInitialFolder, bool bExpand = true)
    {
        m_lpstrInitialFolder = lpstrInitialFolder;
        m_bExpandInitialSelection = bExpand;
    }

    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow())
    {
        if (!m_bi.hwndOwner)
            m_bi.hwndOwner = hWndParent;
        m_bi.lParam = reinterpret_cast<LPARAM>(static_cast<T*>(this));
        if (m_pidlSelected) {
            ::ILFree(m_pidlSelected);
            m_pidlSelected = nullptr;
        }
        // Emptied along with the old selection, so a cancelled run doesn't show the path of an
        // earlier one.
        m_szFolderPath[0] = u'\0';
        m_pidlSelected = ::SHBrowseForFolderW(&m_bi);
        m_hWnd = nullptr;
        if (!m_pidlSelected)
            return IDCANCEL;
        // With this flag a choice without a path counts as cancelled, though GetSelectedItem still
        // returns it.
        if ((m_bi.ulFlags & BIF_RETURNONLYFSDIRS) && !::SHGetPathFromIDListW(m_pidlSelected, m_szFolderPath))
            return IDCANCEL; // chosen, but not a file-system folder
        // Without the flag a virtual folder is a valid choice, so a failed path lookup is ignored
        // and IDOK stands.
        if (!(m_bi.ulFlags & BIF_RETURNONLYFSDIRS))
            ::SHGetPathFromIDListW(m_pidlSelected, m_szFolderPath);
        return IDOK;
    }

    LPCWSTR GetFolderPath() const { return m_szFolderPath; }
    LPCWSTR GetFolderDisplayName() const { return m_szFolderDisplayName; }
    LPITEMIDLIST GetSelectedItem() const { return m_pidlSelected; }

    // The TRUE in wParam says that lParam is a path; the overload below passes FALSE for an item
    // list. Like the other senders here it needs m_hWnd, so call it from a handler.
    void SetSelection(LPCWSTR path)
    {
        ::SendMessageW(m_hWnd, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path));
    }
    void SetSelection(LPCITEMIDLIST list)
    {
        ::SendMessageW(m_hWnd, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(list));
    }
    void SetExpanded(LPCWSTR path) { ::SendMessageW(m_hWnd, BFFM_SETEXPANDED, TRUE, reinterpret_cast<LPARAM>(path)); }
    void EnableOK(BOOL enable = TRUE) { ::SendMessageW(m_hWnd, BFFM_ENABLEOK, 0, enable); }
    void SetStatusText(LPCWSTR text) { ::SendMessageW(m_hWnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(text)); }
    void SetOKText(LPCWSTR text) { ::SendMessageW(m_hWnd, BFFM_SETOKTEXT, 0, reinterpret_cast<LPARAM>(text)); }

    void OnInitialized() { }
    void OnSelChanged(LPITEMIDLIST) { }
    int OnValidateFailed(LPCWSTR) { return 1; }

    static int BrowseCallbackProc(HWND hWnd, UINT uMsg, LPARAM lParam, LPARAM lpData)
    {
        T* self = reinterpret_cast<T*>(lpData);
        // Stored on every callback before the dispatch, so handlers can use SetSelection, EnableOK
        // and the like at once.
        self->m_hWnd = hWnd;
        switch (uMsg) {
        // The initial folder is selected and expanded before OnInitialized runs, so a handler in T
        // can still replace that selection.
        case BFFM_INITIALIZED:
            if (self->m_lpstrInitialFolder) {
                self->SetSelection(self->m_lpstrInitialFolder);
                if (self->m_bExpandInitialSelection)
                    self->SetExpanded(self->m_lpstrInitialFolder);
            }
            self->OnInitialized();
            return 0;
        case BFFM_SELCHANGED: self->OnSelChanged(reinterpret_cast<LPITEMIDLIST>(lParam)); return 0;
        case BFFM_VALIDATEFAILEDW: return self->OnValidateFailed(reinterpret_cast<LPCWSTR>(lParam));
        default: return 0;
        }
    }
};

class CFolderDialog : public CFolderDialogImpl<CFolderDialog> {
public:
    using CFolderDialogImpl<CFolderDialog>::CFolderDialogImpl;
};
