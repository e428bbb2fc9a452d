#include "dialogs/pages/SettingsServices.h"

#include "ViewerInputHandlers.h"

namespace {

constexpr int kSettingsClickKind = 9;

IFileTypeList*& FileTypes()
{
    static IFileTypeList* list = nullptr;
    return list;
}

ISavedLoginStore*& SavedLogin()
{
    static ISavedLoginStore* store = nullptr;
    return store;
}

} // namespace

void SetFileTypeList(IFileTypeList* list)
{
    FileTypes() = list;
}

IFileTypeList* GetFileTypeList()
{
    return FileTypes();
}

void SetSavedLoginStore(ISavedLoginStore* store)
{
    SavedLogin() = store;
}

ISavedLoginStore* GetSavedLoginStore()
{
    return SavedLogin();
}

void SendSettingsClick(SettingsClick entry)
{
    SendClickCode(kSettingsClickKind, static_cast<int>(entry));
}
