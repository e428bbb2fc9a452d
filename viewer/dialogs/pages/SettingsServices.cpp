/*
 * Holds the two services that the settings pages reach through plain functions: the file type list
 * and the saved login store. Each sits behind a function-local static pointer, so it is ready on
 * first use, whichever setter or getter comes first. The pointers are borrowed: whoever installs
 * an object keeps it alive until another one replaces it.
 */
#include "dialogs/pages/SettingsServices.h"

#include "core/formats/CImageFormatList.h"

#include "core/input/ViewerInputHandlers.h"

namespace viewer {

namespace {

constexpr int kSettingsClickKind = 9;

// The viewer's own association list behind the pages' interface.
class ImageFormatTypes final : public IFileTypeList {
public:
    int GetCount() override { return CImageFormatList::GetInstance().GetCount(); }
    void RefreshStates() override { CImageFormatList::GetInstance().RefreshStates(); }
    int IsEnabledAt(int index) override { return CImageFormatList::GetInstance().IsEnabledAt(index); }
    void SetEnabledAt(int index, int enabled) override { CImageFormatList::GetInstance().SetEnabledAt(index, enabled); }
    // Exactly 1 counts as success; any other result reads as false.
    bool ApplyAll() override { return CImageFormatList::GetInstance().ApplyAll() == 1; }
};

IFileTypeList& OwnTypes()
{
    static ImageFormatTypes own;
    return own;
}

// Given out by reference so the setter can assign through it. It starts on the own list and null
// restores that list, so GetFileTypeList never returns null.
IFileTypeList*& FileTypes()
{
    static IFileTypeList* list = &OwnTypes();
    return list;
}

// Null until a store is installed, so callers must test what GetSavedLoginStore returns.
ISavedLoginStore*& SavedLogin()
{
    static ISavedLoginStore* store = nullptr;
    return store;
}

} // namespace

void SetFileTypeList(IFileTypeList* list)
{
    FileTypes() = list ? list : &OwnTypes();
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

} // namespace viewer
