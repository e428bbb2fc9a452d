/*
 * Helpers the import dialogs call as they set up and run. Text takes one path: a key is looked up
 * in the UI text table, its placeholders are filled, and the result goes to a control or a
 * caption. The rest works on window handles: passing idle notices to the owner, starting work by a
 * posted message, placing a dialog. No state is kept here; the flag of PostStartOnce belongs to
 * its caller.
 */
#include "importsend/dialogs/ImportDialogKit.h"

#include "core/app/UiTextTable.h"

#include <algorithm>
#include <string>

namespace viewer {

namespace importsend {

std::u16string ImportText(std::u16string_view key)
{
    // Without a table the text comes back empty, which SetKeyText and SetKeyCaption take as "leave
    // the window text alone".
    UiTextTable* table = UiTextTable::GetInstance();
    return table ? table->GetText(key) : std::u16string();
}

std::u16string FillPlaceholders(
    std::u16string_view format, std::initializer_list<std::u16string> strings, std::initializer_list<int> numbers)
{
    std::u16string out;
    auto s = strings.begin();
    auto n = numbers.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A per cent sign in last place has no letter after it and is copied as it stands; this
        // test also keeps the ++i below inside the text.
        if (format[i] != u'%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const char16_t kind = format[++i];
        if (kind == u's') {
            if (s != strings.end())
                out += *s++;
        } else if (kind == u'd') {
            const int value = n != numbers.end() ? *n++ : 0;
            const std::string digits = std::to_string(value);
            out.append(digits.begin(), digits.end());
        } else if (kind == u'%') {
            out += u'%';
        } else {
            // An unknown letter is put out unchanged: "5%x" stays "5%x".
            out += u'%';
            out += kind;
        }
    }
    return out;
}

std::u16string FormatImportText(
    std::u16string_view key, std::initializer_list<std::u16string> strings, std::initializer_list<int> numbers)
{
    return FillPlaceholders(ImportText(key), strings, numbers);
}

std::u16string CountText(int number, int total)
{
    const std::u16string unit = ImportText(u"IMPORT_PROGRESS_COUNT");
    // Each "%s" uses up one string, so the unit is passed twice: with the unit "p", 3 and 12 give
    // "3p / 12p".
    return FillPlaceholders(u"%d%s / %d%s", { unit, unit }, { number, total });
}

void SetKeyText(HWND dialog, int id, std::u16string_view key)
{
    const std::u16string text = ImportText(key);
    if (!text.empty())
        SetDlgItemTextW(dialog, id, text.c_str());
}

void SetKeyCaption(HWND dialog, std::u16string_view key)
{
    const std::u16string text = ImportText(key);
    if (!text.empty())
        SetWindowTextW(dialog, text.c_str());
}

LRESULT ForwardEnterIdle(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    if (HWND owner = GetWindow(dialog, GW_OWNER))
        SendMessageW(owner, WM_ENTERIDLE, wParam, lParam);
    return 0;
}

void PostStartOnce(HWND dialog, bool& posted, UINT message)
{
    if (posted)
        return;
    posted = true;
    PostMessageW(dialog, message, 0, 0);
}

void CentreOverOwner(HWND dialog)
{
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT box {}, area {};
    GetWindowRect(dialog, &box);
    if (owner)
        GetWindowRect(owner, &area);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT work {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    int x = area.left + ((area.right - area.left) - width) / 2;
    int y = area.top + ((area.bottom - area.top) - height) / 2;
    if (work.right > work.left) {
        // Left and top are applied last, so a dialog larger than the work area still shows its
        // upper left corner. With a work area of 0 to 1000 and a width of 300, an x of 850 becomes
        // 700.
        x = std::max<int>(work.left, std::min<int>(x, work.right - width));
        y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
    }
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace importsend

} // namespace viewer
