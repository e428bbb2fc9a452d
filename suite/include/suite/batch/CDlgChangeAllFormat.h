#pragma once

// The last page of the change-all wizard: output format with its JPEG quality or colour depth,
// destination folder, duplicate handling and whether sources are removed. "저장" checks the
// choices, writes them into the worker's options, saves them and asks the host to run.

#include "suite/batch/CChangeAllWorker.h"
#include "suite/batch/ChangeAllUi.h"
#include "suite/batch/IChangeFormatStore.h"

#include "atlcrack.h"
#include "commctrl.h"
#include "atldialog.h"
#include "atlwin.h"

namespace suite {

class CDlgChangeAllSize;

class CDlgChangeAllFormat : public CDialogImpl<CDlgChangeAllFormat> {
public:
    enum { IDD = EditorTemplate(124) };
    static constexpr int kFormat = 1120;
    static constexpr int kQualityEdit = 1121;
    static constexpr int kQualitySpin = 1122;
    static constexpr int kDuplicate = 1125;
    static constexpr int kBrowse = 1128;
    static constexpr int kQualityLabel = 1129;
    static constexpr int kBitsLabel = 1130;
    static constexpr int kBits = 1131;
    static constexpr int kTrack = 1133;
    static constexpr int kSameFolder = 1157;
    static constexpr int kSubFolder = 1158;
    static constexpr int kChosenFolder = 1159;
    static constexpr int kSubFolderEdit = 1160;
    static constexpr int kFolderList = 1163;
    static constexpr int kDeleteSource = 1052;
    static constexpr int kMaxFolders = 10;

    CDlgChangeAllFormat(CChangeAllWorker::ItemList* items, ChangeFormatOptions* options);
    HWND Create(HWND parent);
    void SetStore(IChangeFormatStore* store) { m_store = store; }
    // The size page of the same run: its choices are saved with this page's when the run
    // resizes.
    void SetSizePage(CDlgChangeAllSize* page) { m_sizePage = page; }

    void SetFormatDefault(bool jpeg);
    // Checks and writes the options: false when refused (nothing saved or run).
    bool Collect();
    int GetApply() const { return m_apply; }
    PageBreadcrumbs& Breadcrumbs() { return m_crumbs; }

    BEGIN_MSG_MAP_EX(CDlgChangeAllFormat)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_HSCROLL(OnHScroll)
    MESSAGE_HANDLER_EX(UM_TOGGLE_CHANGED, OnToggle)
    NOTIFY_HANDLER_EX(kQualitySpin, UDN_DELTAPOS, OnSpin)
    COMMAND_HANDLER_EX(kFormat, CBN_SELCHANGE, OnFormat)
    COMMAND_HANDLER_EX(kQualityEdit, EN_CHANGE, OnQuality)
    COMMAND_HANDLER_EX(kFolderList, CBN_DROPDOWN, OnFolderDrop)
    COMMAND_HANDLER_EX(kSameFolder, BN_CLICKED, OnDestination)
    COMMAND_HANDLER_EX(kSubFolder, BN_CLICKED, OnDestination)
    COMMAND_HANDLER_EX(kChosenFolder, BN_CLICKED, OnDestination)
    COMMAND_ID_HANDLER_EX(kBrowse, OnBrowse)
    COMMAND_ID_HANDLER_EX(IDOK, OnSave)
    COMMAND_ID_HANDLER_EX(kPagePrevious, OnPrevious)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnHScroll(UINT code, UINT position, HWND bar);
    LRESULT OnToggle(UINT, WPARAM, LPARAM);
    LRESULT OnSpin(LPNMHDR header);
    void OnFormat(UINT, int, HWND);
    void OnQuality(UINT, int, HWND);
    void OnFolderDrop(UINT, int, HWND);
    void OnDestination(UINT, int id, HWND);
    void OnBrowse(UINT, int, HWND);
    void OnSave(UINT, int, HWND);
    void OnPrevious(UINT, int, HWND);
    void OnCancel(UINT, int, HWND);
    void UpdateFormatControls();
    bool ResolveFolder(std::u16string& folder);
    void SaveSettings();
    int FormatIndex() const;
    std::vector<std::u16string> FolderEntries() const;
    void ShowRememberedQuality();

    CChangeAllWorker::ItemList* m_items;
    ChangeFormatOptions* m_options;
    IChangeFormatStore* m_store { nullptr };
    CDlgChangeAllSize* m_sizePage { nullptr };
    ChangeFormatChoices m_remembered;
    std::u16string m_browseFolder;
    bool m_lastSpinUp { false };
    int m_apply { 0 };
    HWND m_track { nullptr };
    PageBreadcrumbs m_crumbs;
};

} // namespace suite
