#pragma once

// The rules behind the history and quick-edit drop-downs, apart from their windows: the
// entries of the history list, the make list and its save button, the proposed quick-edit name
// and what a saved quick edit holds.

#include "ObjectManager/CQuickEditMgr.h"
#include "ObjectManager/FunctionHistoryMgr.h"

#include <optional>
#include <string>
#include <vector>

namespace editor::ObjectManager {
class CHistoryAllManager;
}

namespace editor::panels {

struct HistoryEntry {
    int index;
    std::u16string title;
    std::u16string subText;
    bool applied;
};

// "원본 보기" first, then one entry per step of the function history; the steps up to
// `position` (the number of applied steps) are applied, the later ones undone.
std::vector<HistoryEntry> BuildHistoryEntries(const std::vector<ObjectManager::FunctionPtr>& steps, int position);
// Rolls the history to an entry (0: the photo as opened); an index below 0 does nothing.
bool RollbackToEntry(ObjectManager::CHistoryAllManager* history, int index);

struct MakeEntry {
    int index;
    std::u16string title;
    std::u16string subText;
    int effectId; // the step's property id, or a combined step's own id
    bool checked;
};

std::vector<MakeEntry> BuildMakeEntries(const std::vector<ObjectManager::FunctionPtr>& steps);
// The first free "빠른편집 %d" for 1 … 1000; none without a store or when all are taken.
std::optional<std::u16string> ProposeQuickEditName(const ObjectManager::CQuickEditMgr* store);
// A name with more than blanks and at least one checked step with an effect.
bool CanSaveQuickEdit(const std::u16string& name, const std::vector<MakeEntry>& entries);
// The effect items of the checked steps: a step's property, or for a combined step one item
// of its own id and name with its children's properties.
ObjectManager::CQuickEditMgr::ItemList CollectQuickEditItems(
    const std::vector<ObjectManager::FunctionPtr>& steps, const std::vector<MakeEntry>& entries);

} // namespace editor::panels
