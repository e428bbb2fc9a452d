/*
 * Supplies the shared ground for the tool tests: fake editor windows, a fake cloud drive, and a
 * fixture with a grey photo open in a workspace. The fakes do little beyond returning the pointers
 * and flags a test puts in their public fields and recording some of the calls they get. ToolTest
 * registers its fake windows with the UIInterfaceMgr singleton, through which the editor's code
 * finds them, and takes them out again when it is destroyed. A test can therefore change the
 * fields at any time to alter what later lookups return.
 */
#pragma once

#include "online/OnlineModule.h"
#include "TempEnv.h"
#include "common/files/AppFolders.h"
#include "tools/hub/EditorInterfaces.h"
#include "tools/hub/UIInterfaceMgr.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include "winuser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace editor::tools::test {

// Pixel values are 0xAARRGGBB, so the lowest byte is blue.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// One object stands behind three interfaces, so a test reads its records in one place. Sizes and
// previews are recorded in call order or counted; the other calls are ignored.
struct FakeToolbar : IWorkspaceToolInfo, IWorkspaceToCutUiInterface, IRemoveRedEye {
    void SetCursorPos(POINT) override { }
    void ShowCursorPos(bool) override { }
    void SetSelectionSize(int w, int h) override { sizes.push_back({ w, h }); }
    void ShowSelectionSize(bool) override { }
    void ClearResizeTarget() override { }
    void SetResizeTarget(int, int) override { }
    void OnCropSizeChanged(int w, int h) override { cutSizes.push_back({ w, h }); }
    void SetTarget(IWorkspaceToCutUi*) override { }
    void StartRedEyeTool(int) override { }
    void StopRedEyeTool() override { }
    void SetRedEyeRadius(int) override { }
    void ApplyRedEye() override { }
    void PreviewRedEye() override { ++previews; }
    void CancelRedEye() override { }
    std::vector<SIZE> sizes;
    std::vector<SIZE> cutSizes;
    int previews { 0 };
};

// The photo-edit window with a top toolbar window of its own.
struct FakeEditWindow : IEditWindowInterfaces {
    HWND GetTopToolbarWindow() override { return toolbarWindow; }
    IWorkspaceToolInfo* GetTopToolbar() override { return &toolbar; }
    IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() override { return &toolbar; }
    IRemoveRedEye* GetRemoveRedEye() override { return &toolbar; }
    ILayoutType* FindLayoutType() override { return layoutType; }
    ILayout* GetLayout() override { return layout; }
    ILayoutReSize* GetLayoutReSize() override { return layoutResize; }
    FakeToolbar toolbar;
    ILayoutType* layoutType { nullptr };
    ILayout* layout { nullptr };
    ILayoutReSize* layoutResize { nullptr };
    HWND toolbarWindow { nullptr };
};

// The edit window is in front by default. Both window pointers start null, and ToolTest fills in
// only the edit window.
struct FakeWindows : IMainAreaWindows {
    int GetShownWindowId() override { return shown; }
    IEditWindowInterfaces* FindEditWindow() override { return edit; }
    IBasketWindowInterfaces* FindBasketWindow() override { return basket; }
    int shown { kEditWindowId };
    IEditWindowInterfaces* edit { nullptr };
    IBasketWindowInterfaces* basket { nullptr };
};

inline std::unique_ptr<CSurface> MakeFilled(int width, int height, uint32_t value)
{
    auto surface = std::make_unique<CSurface>(width, height);
    surface->Fill(value);
    return surface;
}

// A 400 × 300 grey photo shown at 100 % in an 800 × 600 client area: the image lies at
// (200, 150) - (600, 450). The edit window with its toolbar is registered.
// The suite's cloud drive as the editor sees it: open or not, its mirror under `root`.
struct FakeDrive : online::ICloudDrive {
    online::DriveSignIn SignIn(const std::u16string&, const std::string&) override { return {}; }
    // Only closes the drive: root, org and the recorded downloads stay as they are. DriveRoot and
    // FullSizePath then return empty strings, while IsInCacheFolder goes on matching because it
    // does not look at open.
    void SignOut() override { open = false; }
    bool IsOpen() override { return open; }
    std::u16string DriveRoot() override { return open ? root : std::u16string(); }
    bool SyncFolder(const std::u16string&, std::vector<online::DriveEntry>&) override { return false; }
    std::u16string ToDisplayPath(const std::u16string&) override { return u"Stovia"; }
    bool IsInCacheFolder(const std::u16string& path) override
    {
        // An empty folder has to be excluded first, since an empty prefix matches any path. rfind
        // with position 0 tests the start of the path only.
        return (!root.empty() && path.rfind(root, 0) == 0) || (!org.empty() && path.rfind(org, 0) == 0);
    }
    void Deliver(unsigned, uintptr_t) override { }
    bool EventPossible() override { return false; }
    // With `org` set, the mirror has a full-size branch there, named while the drive is open.
    std::u16string FullSizePath(const std::u16string& path) override
    {
        if (!open || org.empty() || root.empty() || path.rfind(root, 0) != 0)
            return {};
        // Swaps the prefix: with root /m and org /f, /m/a.jpg becomes /f/a.jpg.
        return org + path.substr(root.size());
    }
    // Downloads are kept for the test to answer.
    bool DownloadFullSize(const std::u16string& path, online::IDriveDownloadListener* listener) override
    {
        if (!listener || FullSizePath(path).empty())
            return false;
        // Stores the path in the org branch, not the one asked for. The listener is borrowed and
        // is not called here.
        downloads.push_back({ FullSizePath(path), listener });
        return true;
    }
    void ForgetDownloadListener(online::IDriveDownloadListener* listener) override
    {
        forgotten.push_back(listener);
        // Entries stay in the list with a null listener, so their indexes hold; a test answering a
        // download must check for null first.
        for (auto& d : downloads)
            if (d.second == listener)
                d.second = nullptr;
    }
    std::u16string root;
    std::u16string org;
    bool open { false };
    std::vector<std::pair<std::u16string, online::IDriveDownloadListener*>> downloads;
    std::vector<online::IDriveDownloadListener*> forgotten;
};

class ToolTest : public glimmora::test::TempEnvTest {
protected:
    ToolTest()
    {
        // Comes before the workspace is created, so that nothing it does starts from a folder an
        // earlier test left set.
        glimmora::detail::ResetUserDataFolderForTests();
        canvas = std::make_unique<CWorkspace>();
        canvas->OpenImage(u"/photos/a.jpg", MakeFilled(400, 300, 0xFF808080));
        canvas->SetClientSize(800, 600);
        edit.toolbarWindow = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        windows.edit = &edit;
        UIInterfaceMgr::GetInstance().SetMainAreaWindows(&windows);
    }
    ~ToolTest() override
    {
        // The singleton outlives the fixture and would keep a pointer to the destroyed windows
        // member.
        UIInterfaceMgr::GetInstance().SetMainAreaWindows(nullptr);
        // Destroyed by hand while the fake windows and the toolbar window still exist.
        canvas.reset();
        if (edit.toolbarWindow)
            DestroyWindow(edit.toolbarWindow);
        glimmora::detail::ResetUserDataFolderForTests();
    }

    FakeWindows windows;
    FakeEditWindow edit;
    std::unique_ptr<CWorkspace> canvas;
};

// RECT has no equality operator; as text, two rectangles can be compared and a failure shows all
// four edges.
inline std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

} // namespace editor::tools::test
