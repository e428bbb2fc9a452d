#pragma once

// What the lists and windows that show the edit set hear from the synchroniser. Every
// operation does nothing by default; listeners run on the UI thread and may call back.

#include <string>
#include <vector>

namespace editorlists {

class IThumbListSyncListener {
public:
    virtual ~IThumbListSyncListener() = default;
    virtual void OnFilesAdded(const std::vector<std::u16string>& /*paths*/) { }
    virtual void OnFilesRemoved(const std::vector<std::u16string>& /*paths*/) { }
    virtual void OnAllRemoved() { }
    virtual void OnEditedOnlyChanged(int /*flag*/) { }
    virtual void OnStateChanged(const std::u16string& /*path*/, int /*state*/) { }
    virtual void OnModeChanged(int /*mode*/) { }
    virtual void OnListReloaded() { }
};

} // namespace editorlists
