#pragma once

// Panels on the null display: a host window, the built asset package, the hub's host and
// statistics answered by fakes that record every call.

#include "PanelHub.h"
#include "TempEnv.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace editor::panels::test {

struct Stat {
    int kind;
    int index;
    bool operator==(const Stat&) const = default;
};

class FakeStatistics : public IClickStatistics {
public:
    void Send(int kind, int index) override { sent.push_back({ kind, index }); }
    std::vector<Stat> sent;
};

// Every interface the panels call, recording the calls as text ("ResizeTo 800x600 602").
class FakeEditWindow : public IPanelHost,
                       public IImageEditWindow,
                       public IImageResize,
                       public IImageRotate,
                       public IImageHue,
                       public IImageSharpness,
                       public IImageEffectFilter,
                       public IImageFrame,
                       public ISticker,
                       public IRemoveRedEye,
                       public IToolLayerController,
                       public ICutUiToWorkspaceInterface,
                       public IWorkspaceToCutUiInterface {
public:
    IImageEditWindow* GetImageEditWindow() override { return this; }
    IImageResize* GetImageResize() override { return this; }
    IImageRotate* GetImageRotate() override { return this; }
    IImageHue* GetImageHue() override { return this; }
    IImageSharpness* GetImageSharpness() override { return this; }
    IImageEffectFilter* GetImageEffectFilter() override { return this; }
    IImageFrame* GetImageFrame() override { return this; }
    ISticker* GetSticker() override { return this; }
    IRemoveRedEye* GetRemoveRedEye() override { return this; }
    IToolLayerController* GetToolLayerController() override { return this; }
    ICutUiToWorkspaceInterface* GetCutUiToWorkspace() override { return this; }
    IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() override { return this; }

    void AddListener(IImageEditWindowListener* l) override { listeners.push_back(l); }
    void RemoveListener(IImageEditWindowListener* l) override { std::erase(listeners, l); }
    void FitToWindow() override { Log("FitToWindow"); }

    bool ResizeByPercent(int p) override { return Log("ResizeByPercent " + std::to_string(p)); }
    bool ResizeTo(SIZE s, int preset) override
    {
        return Log("ResizeTo " + Size(s) + " " + std::to_string(preset));
    }
    SIZE GetImageSize() override { return imageSize; }
    SIZE GetProportionalSize(int width, int height, bool byHeight) override
    {
        const double w = imageSize.cx, h = imageSize.cy;
        if (byHeight)
            return { static_cast<LONG>(height * w / h), height };
        return { width, static_cast<LONG>(width * h / w) };
    }

    void Rotate(const std::vector<RotateStep>& s) override { rotations.push_back(s); }
    void ApplyRotate() override { Log("ApplyRotate"); }
    void CancelRotate() override { Log("CancelRotate"); }

    void ChangeHue(const std::vector<HueAdjustment>& a) override { hues.push_back(a); }
    void ApplyHue() override { Log("ApplyHue"); }
    void CancelHue() override { Log("CancelHue"); }

    void Sharpen(int level) override { Log("Sharpen " + std::to_string(level)); }
    void ApplySharpness() override { Log("ApplySharpness"); }
    void CancelSharpness() override { Log("CancelSharpness"); }

    void ApplyPencilSketch(int l) override { Level("201", l); }
    void ApplyMosaic(int l) override { Level("202", l); }
    void ApplyNoise(int l) override { Level("203", l); }
    void ApplyWarm(int l) override { Level("204", l); }
    void ApplySoftFocus(int l) override { Level("205", l); }
    void ApplyEmphasis(int l) override { Level("206", l); }
    void ApplyZoomBlur(int l) override { Level("207", l); }
    void ApplyPoster(int l) override { Level("208", l); }
    void ApplyLomo(int l) override { Level("209", l); }
    void ApplyGreyScale(int l) override { Level("210", l); }
    void ApplySepia() override { Log("Effect 211"); }
    void ApplyInvert() override { Log("Effect 212"); }
    void ApplyCameraFilter(int id) override { Log("Effect " + std::to_string(id)); }
    void ApplyFilter() override { Log("ApplyFilter"); }
    void CancelFilter() override { Log("CancelFilter"); }

    void PreviewFrame(const ImageItemInfo& i) override { Log("PreviewFrame " + std::to_string(i.id)); }
    void ApplyFrame(const ImageItemInfo& i) override { Log("ApplyFrame " + std::to_string(i.id)); }
    void CancelFrame() override { Log("CancelFrame"); }

    void AddSticker(const std::u16string&) override { Log("AddSticker"); }
    void ApplySticker() override { Log("ApplySticker"); }
    void CancelSticker() override { Log("CancelSticker"); }

    void StartRedEye(int r) override { Log("StartRedEye " + std::to_string(r)); }
    void StopRedEye() override { Log("StopRedEye"); }
    void SetRedEyeSize(int r) override { Log("SetRedEyeSize " + std::to_string(r)); }
    void ApplyRedEye() override { Log("ApplyRedEye"); }
    void PreviewRedEye() override { Log("PreviewRedEye"); }
    void CancelRedEye() override { Log("CancelRedEye"); }

    void ClearToolLayer() override { Log("ClearToolLayer"); }

    void StartCut(int p) override { Log("StartCut " + std::to_string(p)); }
    void SetCutRatio(int id) override { Log("SetCutRatio " + std::to_string(id)); }
    void SetCutSize(int w, int h) override { Log("SetCutSize " + Size({ w, h })); }
    void SetCutWidth(int w) override { Log("SetCutWidth " + std::to_string(w)); }
    void SetCutHeight(int h) override { Log("SetCutHeight " + std::to_string(h)); }
    void ApplyCut() override { Log("ApplyCut"); }
    void SetCutUi(IWorkspaceToCutUi* panel) override { cutUi = panel; }

    static std::string Size(SIZE s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); }
    bool Log(std::string call)
    {
        calls.push_back(std::move(call));
        return true;
    }
    void Level(const char* id, int level) { Log(std::string("Effect ") + id + " " + std::to_string(level)); }

    SIZE imageSize { 0, 0 };
    std::vector<std::string> calls;
    std::vector<std::vector<RotateStep>> rotations;
    std::vector<std::vector<HueAdjustment>> hues;
    std::vector<IImageEditWindowListener*> listeners;
    IWorkspaceToCutUi* cutUi { nullptr };
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND Host() const { return m_host; }
    // Dispatches everything waiting, paints included.
    static void Pump();
    static uint32_t Pixel(HWND hwnd, int x, int y);
    // Sends the command as its button would (a control window in lParam) or as the panel's own
    // step (none).
    static void Command(HWND panel, int id, bool fromButton = true);
    // WM_PANEL_ACTIVATE messages the host's children received, in order: (window, opened, byUser).
    struct Activation {
        HWND window;
        WPARAM opened;
        LPARAM byUser;
    };

    std::unique_ptr<glimmora::test::ScopedTempEnv> m_env;
    FakeEditWindow m_window;
    FakeStatistics m_stats;
    HWND m_host { nullptr };
};

// A panel of type P on the host, 230 wide, shown; the calls of its creation forgotten.
template <typename P>
class PanelOf : public PanelTest {
protected:
    void Open(int editable = 1)
    {
        m_panel.SetEditable(editable);
        ASSERT_TRUE(m_panel.Create(Host(), 230));
        m_panel.ShowWindow(SW_SHOW);
        Pump();
        m_window.calls.clear();
        m_stats.sent.clear();
    }
    void TearDown() override
    {
        if (m_panel.m_hWnd)
            m_panel.DestroyWindow();
        PanelTest::TearDown();
    }
    HWND Panel() const { return m_panel.m_hWnd; }
    void Activate(bool opened, bool byUser)
    {
        m_panel.SendMessage(WM_PANEL_ACTIVATE, opened ? 1 : 0, byUser ? 1 : 0);
    }

    P m_panel;
};

using Calls = std::vector<std::string>;
using Stats = std::vector<Stat>;

} // namespace editor::panels::test
