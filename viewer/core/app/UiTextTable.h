#pragma once

// Every text the viewer shows in its own windows, looked up by its id ("DLG_TITLE",
// "MAIN_TOOLTIP_CLOSE"…) in the asset package's language table.

#include <functional>
#include <string>
#include <string_view>

namespace viewer {

class UiTextTable {
public:
    // The language table's lookup: the text of an id, empty when the table lacks it. Installed
    // by the program once the markup framework has opened the asset package.
    using TextSource = std::function<std::u16string(std::u16string_view id)>;

    static UiTextTable* GetInstance();
    // Deletes the instance; the next GetInstance makes a new one.
    static void Destroy();
    static void SetTextSource(TextSource source);

    // The table's text with every "\r\n" written out in the table (four characters) turned
    // into a real line break; empty for an id the table does not hold or without a table.
    std::u16string GetText(std::u16string_view id) const;
    std::u16string GetTitle() const { return GetText(u"TITLE"); }
};

void DestroyUiTextTable();

} // namespace viewer
