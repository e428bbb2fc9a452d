/*
 * Turns the steps of the function history into rows for the history and make lists, and turns the
 * checked make rows back into effect items that can be stored. The functions keep no state between
 * calls. An effect id of 0 marks a step that has nothing to save, and both the save rule and the
 * collecting step over such rows. Make rows and steps are matched by position, so the two lists
 * given to CollectQuickEditItems must be in the same order.
 */
#include "QuickEditModel.h"

#include "Effect/CMacroCommandFunction.h"
#include "ObjectManager/CHistoryAllManager.h"


namespace editor::panels {

namespace {

constexpr char16_t kOriginalTitle[] = u"원본 보기";
constexpr char16_t kNamePrefix[] = u"빠른편집 ";
constexpr int kMaxNameNumber = 1000;

std::u16string Number(int n)
{
    std::u16string out;
    for (char c : std::to_string(n))
        out += static_cast<char16_t>(c);
    return out;
}

// U+3000 is the full-width space of East Asian input, so a name made of it alone counts as blank
// too.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000'; }

} // namespace

std::vector<HistoryEntry> BuildHistoryEntries(const std::vector<ObjectManager::FunctionPtr>& steps, int position)
{
    std::vector<HistoryEntry> entries { { 0, kOriginalTitle, u"", true } };
    for (size_t i = 0; i < steps.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const auto& f = steps[i];
        // With three steps and position 2, entries 1 and 2 are applied and 3 is not. A null step
        // still gets a row with empty texts, which keeps the indexes equal to step numbers.
        entries.push_back({ index, f ? f->GetName() : u"", f ? f->GetText() : u"", index <= position });
    }
    return entries;
}

bool RollbackToEntry(ObjectManager::CHistoryAllManager* history, int index)
{
    if (!history || index < 0)
        return false;
    history->Rollback(index);
    return true;
}

std::vector<MakeEntry> BuildMakeEntries(const std::vector<ObjectManager::FunctionPtr>& steps)
{
    std::vector<MakeEntry> entries;
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& f = steps[i];
        // Stays 0 for a null step and for one that has neither a property nor is a macro.
        int id = 0;
        if (f) {
            if (const CEffectItem* property = f->GetProperty())
                id = property->GetId();
            else if (auto* macro = dynamic_cast<CMacroCommandFunction*>(f.get()))
                id = macro->GetGroupItem().GetId();
        }
        entries.push_back({ static_cast<int>(i), f ? f->GetName() : u"", f ? f->GetText() : u"", id, true });
    }
    return entries;
}

std::optional<std::u16string> ProposeQuickEditName(const ObjectManager::CQuickEditMgr* store)
{
    if (!store)
        return std::nullopt;
    // The lowest free number wins: with 1 and 3 taken, the proposal ends in 2.
    for (int n = 1; n <= kMaxNameNumber; ++n) {
        std::u16string name = kNamePrefix + Number(n);
        if (!store->Exists(name))
            return name;
    }
    return std::nullopt;
}

bool CanSaveQuickEdit(const std::u16string& name, const std::vector<MakeEntry>& entries)
{
    bool named = false;
    for (char16_t c : name)
        named = named || !IsBlank(c);
    if (!named)
        return false;
    for (const MakeEntry& e : entries)
        if (e.effectId != 0 && e.checked)
            return true;
    return false;
}

ObjectManager::CQuickEditMgr::ItemList CollectQuickEditItems(
    const std::vector<ObjectManager::FunctionPtr>& steps, const std::vector<MakeEntry>& entries)
{
    ObjectManager::CQuickEditMgr::ItemList items;
    // Stops at the shorter list, so a differing number of rows and steps cannot index past either.
    for (size_t i = 0; i < entries.size() && i < steps.size(); ++i) {
        const MakeEntry& e = entries[i];
        const auto& f = steps[i];
        if (e.effectId == 0 || !e.checked || !f)
            continue;
        if (const CEffectItem* property = f->GetProperty()) {
            CEffectItem copy;
            property->CopyTo(copy);
            items.push_back(copy);
        } else if (auto* macro = dynamic_cast<CMacroCommandFunction*>(f.get())) {
            CEffectItem group;
            // The group takes over the id and name of the macro's own item. Its children follow in
            // macro order, and a child without a property is left out.
            group.SetId(macro->GetGroupItem().GetId());
            group.SetName(macro->GetGroupItem().GetName());
            for (int c = 0; c < macro->GetEffectCount(); ++c)
                if (const CEffectItem* child = macro->GetEffect(c)->GetProperty()) {
                    CEffectItem copy;
                    child->CopyTo(copy);
                    group.GetChildren().push_back(copy);
                }
            items.push_back(group);
        }
    }
    return items;
}

} // namespace editor::panels
