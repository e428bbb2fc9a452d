#pragma once

// The size page of the change-all wizard: the photos with their pixel sizes and the target
// size of each by one of four rules (fixed width, fixed height, both, percentage). Writes the
// targets into the photos' items; changes no file.

#include "suite/batch/CChangeAllWorker.h"
#include "suite/batch/ChangeAllRules.h"
#include "suite/batch/ChangeAllUi.h"
#include "suite/batch/IChangeFormatStore.h"

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

namespace suite {

class CDlgChangeAllSize : public CDialogImpl<CDlgChangeAllSize> {
public:
    enum { IDD = EditorTemplate(125) };
    static constexpr int kRule = 1140;
    static constexpr int kBySizeRadio = 1141;
    static constexpr int kWidthEdit = 1142;
    static constexpr int kHeightEdit = 1143;
    static constexpr int kTimesLabel = 1161;
    static constexpr int kAutoLabel = 1162;
    static constexpr int kByPercentRadio = 1144;
    static constexpr int kPercentEdit = 1145;
    static constexpr int kPercentSpin = 1146;
    static constexpr int kColumns[] { 200, 95, 130 };

    explicit CDlgChangeAllSize(CChangeAllWorker::ItemList* items);
    HWND Create(HWND parent);
    // Where the page's choices are remembered; it opens on them and KeepChoices hands the
    // current ones over (the format page saves the store when the run starts).
    void SetStore(IChangeFormatStore* store) { m_store = store; }
    void KeepChoices();

    void RecomputeByWidth();
    void RecomputeByHeight();
    void RecomputeByPercent();
    void UpdateLayout(bool percentMode, bool keepEdits);

    int GetApply() const { return m_apply; }
    PageBreadcrumbs& Breadcrumbs() { return m_crumbs; }
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    changeall::PixelSize Remembered() const { return m_remembered; }

    BEGIN_MSG_MAP_EX(CDlgChangeAllSize)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_DRAWITEM(OnDrawItem)
    MESSAGE_HANDLER_EX(UM_TOGGLE_CHANGED, OnToggle)
    COMMAND_HANDLER_EX(kRule, CBN_SELCHANGE, OnRule)
    COMMAND_HANDLER_EX(kWidthEdit, EN_CHANGE, OnWidth)
    COMMAND_HANDLER_EX(kHeightEdit, EN_CHANGE, OnHeight)
    COMMAND_HANDLER_EX(kPercentEdit, EN_CHANGE, OnPercent)
    COMMAND_HANDLER_EX(kBySizeRadio, BN_CLICKED, OnMode)
    COMMAND_HANDLER_EX(kByPercentRadio, BN_CLICKED, OnMode)
    COMMAND_ID_HANDLER_EX(kPageNext, OnNavigate)
    COMMAND_ID_HANDLER_EX(kPageSkip, OnNavigate)
    COMMAND_ID_HANDLER_EX(kPagePrevious, OnNavigate)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    struct Row {
        ChangeAllItem* item;
        std::u16string name;
        changeall::PixelSize size;
    };

    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnDrawItem(UINT id, LPDRAWITEMSTRUCT draw);
    LRESULT OnToggle(UINT, WPARAM, LPARAM);
    void OnRule(UINT, int, HWND);
    void OnWidth(UINT, int, HWND);
    void OnHeight(UINT, int, HWND);
    void OnPercent(UINT, int, HWND);
    void OnMode(UINT, int, HWND);
    void OnNavigate(UINT, int id, HWND);
    void OnCancel(UINT, int, HWND);
    void FillList();
    void SetTarget(Row& row, changeall::PixelSize target);
    int Rule() const;
    int EditNumber(int id) const;
    RECT ChildRect(int id) const;
    void Place(int id, int left, const RECT& like);
    void SetEditNumber(int id, int value);
    void ShowRememberedChoices();

    CChangeAllWorker::ItemList* m_items;
    IChangeFormatStore* m_store { nullptr };
    std::vector<Row> m_rows;
    changeall::PixelSize m_remembered;
    std::u16string m_widthText;
    std::u16string m_heightText;
    RECT m_widthPlace {};
    RECT m_heightPlace {};
    int m_apply { 0 };
    bool m_ready { false };
    PageBreadcrumbs m_crumbs;
};

} // namespace suite
