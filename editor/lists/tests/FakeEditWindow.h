#pragma once

// The photo-edit window as the lists use it: which photos it was asked to open and close (by
// file name).

#include "IImageEditWindow.h"

#include <filesystem>
#include <string>
#include <vector>

namespace listtest {

class FakeEditWindow : public editor::IImageEditWindow {
public:
    std::vector<std::u16string> loaded;
    std::vector<std::u16string> closed;

    editor::CWorkspace* GetWorkspace() override { return nullptr; }
    editor::CWorkspace* FindWorkspace(const std::u16string&) override { return nullptr; }
    bool IsModified() const override { return false; }
    void MarkSaved() override { }
    void AddListener(editor::IImageEditWindowListener*) override { }
    void RemoveListener(editor::IImageEditWindowListener*) override { }
    void OpenCollageFromSendList() override { }
    bool LoadPhoto(const std::u16string& path) override
    {
        loaded.push_back(std::filesystem::path(path).filename().u16string());
        return true;
    }
    void ZoomActualSize() override { }
    void ZoomFitWindow() override { }
    void ZoomFitWidth() override { }
    void ZoomFitHeight() override { }
    void RefitImage() override { }
    void ZoomIn() override { }
    void ZoomOut() override { }
    void SetZoom(int) override { }
    void CopyToClipboard() override { }
    void ClosePhotos(const std::vector<std::u16string>& paths) override
    {
        for (const std::u16string& path : paths)
            closed.push_back(std::filesystem::path(path).filename().u16string());
    }
    std::u16string GetPhotoPath() override { return {}; }
    void SetViewMode(int) override { }
    int GetViewMode() const override { return 0; }
    editor::ObjectManager::CHistoryAllManager* GetHistoryManager() override { return nullptr; }
};

} // namespace listtest
