#pragma once

// The photo-edit window as the lists use it: which photos it was asked to open and close (by
// file name).

#include "IdleEditWindow.h"

#include <filesystem>
#include <string>
#include <vector>

namespace listtest {

class FakeEditWindow : public editor::test::IdleEditWindow {
public:
    std::vector<std::u16string> loaded;
    std::vector<std::u16string> closed;

    bool LoadPhoto(const std::u16string& path) override
    {
        loaded.push_back(std::filesystem::path(path).filename().u16string());
        return true;
    }
    void ClosePhotos(const std::vector<std::u16string>& paths) override
    {
        for (const std::u16string& path : paths)
            closed.push_back(std::filesystem::path(path).filename().u16string());
    }
};

} // namespace listtest
