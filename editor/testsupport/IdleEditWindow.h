#pragma once

// The photo-edit window with no photo open: every call does nothing and answers "none". Test
// fakes derive from it and override only the calls they record.

#include "IImageEditWindow.h"

#include <string>
#include <vector>

namespace editor::test {

class IdleEditWindow : public IImageEditWindow {
public:
    CWorkspace* GetWorkspace() override { return nullptr; }
    CWorkspace* FindWorkspace(const std::u16string&) override { return nullptr; }
    bool IsModified() const override { return false; }
    void MarkSaved() override { }
    void AddListener(IImageEditWindowListener*) override { }
    void RemoveListener(IImageEditWindowListener*) override { }
    void OpenCollageFromSendList() override { }
    bool LoadPhoto(const std::u16string&) override { return false; }
    void ZoomActualSize() override { }
    void ZoomFitWindow() override { }
    void ZoomFitWidth() override { }
    void ZoomFitHeight() override { }
    void RefitImage() override { }
    void ZoomIn() override { }
    void ZoomOut() override { }
    void SetZoom(int) override { }
    void CopyToClipboard() override { }
    void ClosePhotos(const std::vector<std::u16string>&) override { }
    std::u16string GetPhotoPath() override { return {}; }
    void SetViewMode(int) override { }
    int GetViewMode() const override { return kViewEdited; }
    ObjectManager::CHistoryAllManager* GetHistoryManager() override { return nullptr; }
};

} // namespace editor::test
