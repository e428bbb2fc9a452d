/*
 * Looks up interface texts through an installed source function and turns written-out line breaks
 * into real ones. The source is kept apart from the instance, so it survives Destroy.
 */
#include "core/app/UiTextTable.h"

#include <memory>

namespace viewer {

namespace {

std::unique_ptr<UiTextTable>& Instance()
{
    static std::unique_ptr<UiTextTable> instance;
    return instance;
}

UiTextTable::TextSource& Source()
{
    static UiTextTable::TextSource source;
    return source;
}

} // namespace

UiTextTable* UiTextTable::GetInstance()
{
    if (!Instance())
        Instance() = std::make_unique<UiTextTable>();
    return Instance().get();
}

void UiTextTable::Destroy()
{
    Instance().reset();
}

void DestroyUiTextTable()
{
    UiTextTable::Destroy();
}

void UiTextTable::SetTextSource(TextSource source)
{
    Source() = std::move(source);
}

std::u16string UiTextTable::GetText(std::u16string_view id) const
{
    if (!Source())
        return {};
    std::u16string text = Source()(id);
    static constexpr std::u16string_view kEscapedBreak = u"\\r\\n";
    // The search resumes two characters on, just past the inserted break: a match at 1 continues
    // at 3.
    for (size_t at = text.find(kEscapedBreak); at != std::u16string::npos; at = text.find(kEscapedBreak, at + 2))
        text.replace(at, kEscapedBreak.size(), u"\r\n");
    return text;
}

} // namespace viewer
