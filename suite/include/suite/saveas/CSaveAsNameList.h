#pragma once

// The save-as dialog's list of photos: two columns, the source name and the name it will be
// saved under, under a header row.

#include "atlwin.h"

#include <string>
#include <utility>
#include <vector>

namespace suite {

class CSaveAsNameList : public CWindowImpl<CSaveAsNameList> {
public:
    DECLARE_WND_CLASS_EX(u"GlimmoraSaveAsNames", CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    BEGIN_MSG_MAP(CSaveAsNameList)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    END_MSG_MAP()

    static constexpr int kRowHeight = 18;

    void SetColumns(std::u16string first, int firstWidth, std::u16string second, int secondWidth);
    void DeleteAllItems();
    void AddRow(std::u16string source, std::u16string target);
    int GetItemCount() const { return int(m_rows.size()); }
    const std::pair<std::u16string, std::u16string>& GetRow(int index) const { return m_rows[size_t(index)]; }

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    std::u16string m_headers[2];
    int m_widths[2] { 225, 200 };
    std::vector<std::pair<std::u16string, std::u16string>> m_rows;
};

} // namespace suite
