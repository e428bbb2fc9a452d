#pragma once

// The name page of the change-all wizard: the photos with their current and new names, and
// the rule the new names are made by (base text, running number, creation date). Writes the
// new names into the photos' items; changes no file.

#include "suite/batch/CChangeAllWorker.h"
#include "suite/batch/ChangeAllRules.h"
#include "suite/batch/ChangeAllUi.h"

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

namespace suite {

class CDlgChangeAllName : public CDialogImpl<CDlgChangeAllName> {
public:
    enum { IDD = EditorTemplate(123) };
    static constexpr int kNameType = 1110;
    static constexpr int kBaseText = 1112;
    static constexpr int kDigits = 1113;
    static constexpr int kNewNameColumn = 150;

    explicit CDlgChangeAllName(CChangeAllWorker::ItemList* items);
    HWND Create(HWND parent);

    std::u16string ComputeName(int row) const;
    void Refresh();
    int GetApply() const { return m_apply; }
    PageBreadcrumbs& Breadcrumbs() { return m_crumbs; }
    int GetDigits() const { return m_digits; }
    int RowCount() const { return static_cast<int>(m_rows.size()); }

    BEGIN_MSG_MAP_EX(CDlgChangeAllName)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_DRAWITEM(OnDrawItem)
    MESSAGE_HANDLER_EX(UM_TOGGLE_CHANGED, OnToggle)
    COMMAND_HANDLER_EX(kNameType, CBN_SELCHANGE, OnNameType)
    COMMAND_HANDLER_EX(kDigits, CBN_SELCHANGE, OnDigits)
    COMMAND_HANDLER_EX(kBaseText, EN_CHANGE, OnNameType)
    COMMAND_ID_HANDLER_EX(kPageNext, OnNavigate)
    COMMAND_ID_HANDLER_EX(kPageSkip, OnNavigate)
    COMMAND_ID_HANDLER_EX(kPagePrevious, OnNavigate)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    struct Row {
        ChangeAllItem* item;
        std::u16string current;
        std::u16string next;
    };

    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnDrawItem(UINT id, LPDRAWITEMSTRUCT draw);
    LRESULT OnToggle(UINT, WPARAM, LPARAM);
    void OnNameType(UINT, int, HWND);
    void OnDigits(UINT, int, HWND);
    void OnNavigate(UINT, int id, HWND);
    void OnCancel(UINT, int, HWND);
    void FillList();

    CChangeAllWorker::ItemList* m_items;
    std::vector<Row> m_rows;
    int m_digits { 2 };
    int m_apply { 0 };
    bool m_ready { false };
    PageBreadcrumbs m_crumbs;
};

} // namespace suite
