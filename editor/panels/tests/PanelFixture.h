/*
 * Gives panel tests a world they can inspect. A panel reaches its services through PanelHub, which
 * PanelTest points at FakeEditWindow and FakeStatistics; what the panel asks for ends up in their
 * public vectors and fields, which the test compares with expected values. PanelOf adds the life
 * cycle of one panel, and DropDownTest the windows around a drop-down. The fixture owns the fakes,
 * and the hub and the listener lists hold plain pointers, so windows have to go before the fixture
 * does.
 */
#pragma once

// Panels on the null display: a host window, the built asset package, the hub's host and
// statistics answered by fakes that record every call.

#include "IdleEditWindow.h"
#include "PanelHub.h"
#include "TempEnv.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace editor::panels::test {

// The defaulted comparison lets a test compare a whole vector of these with the expected one.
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

// The basket's editable list: only its file-change listeners are kept.
class FakeEditList : public IEditThumbList {
public:
    // Thumb list listeners are dropped, so a test cannot reach them through this fake.
    void AddThumbListListener(IEidtThumbListListener*) override { }
    void RemoveThumbListListener(IEidtThumbListListener*) override { }
    void AddFileChangeListener(IEditListFileChangeListener* l) override { fileListeners.push_back(l); }
    // Erases every entry equal to the pointer, and does nothing for one that was not added.
    void RemoveFileChangeListener(IEditListFileChangeListener* l) override { std::erase(fileListeners, l); }
    void SetItemSize(int, int) override { }
    // Not owned. A test can play the list by calling the listeners stored here.
    std::vector<IEditListFileChangeListener*> fileListeners;
};

// Every interface the panels call, recording the calls as text ("ResizeTo 800x600 602").
class FakeEditWindow : public IPanelHost,
                       public ::editor::test::IdleEditWindow,
                       public IImageResize,
                       public IImageRotate,
                       public IImageHue,
                       public IImageSharpness,
                       public IImageEffectFilter,
                       public IImageFrame,
                       public ISticker,
                       public IRemoveRedEye,
                       public IToolLayerController,
                       public ISigning,
                       public IFigure,
                       public ICutUiToWorkspaceInterface,
                       public IWorkspaceToCutUiInterface {
public:
    // The service getters return this same object, so calls made through different interfaces land
    // in one log and their order across interfaces can be checked. The thumb list is the
    // exception, with an object of its own.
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
    ISigning* GetSigning() override { return this; }
    IFigure* GetFigure() override { return this; }
    ICutUiToWorkspaceInterface* GetCutUiToWorkspace() override { return this; }
    IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() override { return this; }
    IEditThumbList* GetEditThumbList() override { return &editList; }

    void AddListener(IImageEditWindowListener* l) override { listeners.push_back(l); }
    void RemoveListener(IImageEditWindowListener* l) override { std::erase(listeners, l); }
    void ZoomFitWindow() override { Log("ZoomFitWindow"); }
    ObjectManager::CHistoryAllManager* GetHistoryManager() override { return history; }
    CWorkspace* GetWorkspace() override { return workspace; }
    std::u16string GetPhotoPath() override { return photoPath; }

    void ResizeByPercent(int p) override { Log("ResizeByPercent " + std::to_string(p)); }
    void ResizeTo(SIZE s, uint32_t preset) override { Log("ResizeTo " + Size(s) + " " + std::to_string(preset)); }
    SIZE GetImageSize() override { return imageSize; }
    // Derives one side from the other by the ratio of imageSize and cuts off the fraction: with
    // 800 × 600, width 401 gives 300.75 and so height 300. With widthFromHeight, height 300 gives
    // width 400. A test must set imageSize first, as it starts at 0 × 0 and is divided by.
    SIZE KeepAspect(int width, int height, bool widthFromHeight) override
    {
        const double w = imageSize.cx, h = imageSize.cy;
        if (widthFromHeight)
            return { static_cast<LONG>(height * w / h), height };
        return { width, static_cast<LONG>(width * h / w) };
    }

    // The steps go to rotations, one entry per preview, and not to calls; only apply and cancel
    // are logged.
    void PreviewRotate(const std::vector<RotationStep>& s) override { rotations.push_back(s); }
    void ApplyRotate() override { Log("ApplyRotate"); }
    void CancelRotate() override { Log("CancelRotate"); }

    // Copies value and kind of each step into a list of its own, one list per preview, which stays
    // readable after the caller's steps are gone. Like PreviewRotate, it leaves calls untouched.
    void PreviewHue(const std::vector<HueStep>& steps) override
    {
        std::vector<HueAdjustment> a;
        for (const HueStep& step : steps)
            a.push_back({ step.value, step.kind });
        hues.push_back(a);
    }
    void ApplyHue() override { Log("ApplyHue"); }
    void CancelHue() override { Log("CancelHue"); }

    void PreviewSharpen(int level) override { Log("PreviewSharpen " + std::to_string(level)); }
    void ApplySharpen() override { Log("ApplySharpen"); }
    void CancelSharpen() override { Log("CancelSharpen"); }

    // These effects have a strength, so level 50 logs "Effect 201 50"; the ones without a level
    // log the number alone, as in "Effect 211".
    void PreviewPencilSketch(int l) override { Level("201", l); }
    void PreviewMosaic(int l) override { Level("202", l); }
    void PreviewNoise(int l) override { Level("203", l); }
    void PreviewWarm(int l) override { Level("204", l); }
    void PreviewSoftFocus(int l) override { Level("205", l); }
    void PreviewEmphasis(int l) override { Level("206", l); }
    void PreviewZoomBlur(int l) override { Level("207", l); }
    void PreviewPoster(int l) override { Level("208", l); }
    void PreviewLomo(int l) override { Level("209", l); }
    void PreviewGreyScale(int l) override { Level("210", l); }
    void PreviewSepia() override { Log("Effect 211"); }
    void PreviewInvert() override { Log("Effect 212"); }
    void PreviewCameraPreset(int id) override { Log("Effect " + std::to_string(id)); }
    void ApplyFilter() override { Log("ApplyFilter"); }
    void CancelFilter() override { Log("CancelFilter"); }

    // Only the frame id is logged, so two items that differ elsewhere look the same in calls.
    void PreviewFrame(const FrameItem& i) override { Log("PreviewFrame " + std::to_string(i.frameId)); }
    void ApplyFrame(const FrameItem& i) override { Log("ApplyFrame " + std::to_string(i.frameId)); }
    void CancelFrame() override { Log("CancelFrame"); }

    void AddSticker(const std::u16string&) override { Log("AddSticker"); }
    void ReplaceSticker(const std::u16string&) override { Log("ReplaceSticker"); }
    void ApplySticker() override { Log("ApplySticker"); }
    void CancelSticker() override { Log("CancelSticker"); }

    void StartRedEyeTool(int r) override { Log("StartRedEyeTool " + std::to_string(r)); }
    void StopRedEyeTool() override { Log("StopRedEyeTool"); }
    void SetRedEyeRadius(int r) override { Log("SetRedEyeRadius " + std::to_string(r)); }
    void ApplyRedEye() override { Log("ApplyRedEye"); }
    void PreviewRedEye() override { Log("PreviewRedEye"); }
    void CancelRedEye() override { Log("CancelRedEye"); }

    void ClearTools() override { Log("ClearTools"); }

    // The signature's settings land in the last signature added; each call is logged too.
    void AddSignature(int kind, std::shared_ptr<SignatureData> data) override
    {
        signings.push_back({});
        signatureData.push_back(std::move(data));
        Log("AddSignature " + std::to_string(kind));
    }
    void ApplySignature(int kind, int anchor) override
    {
        Log("ApplySignature " + std::to_string(kind) + " " + std::to_string(anchor));
    }
    // Neither applying nor cancelling removes the entry from signings, so later setters still
    // change it.
    void CancelSignature() override { Log("CancelSignature"); }
    void SetPlacement(int anchor) override
    {
        Style([&](SigningDescription& d) { d.anchor = anchor; });
        Log("SetPlacement " + std::to_string(anchor));
    }

    // Alpha and font height are read out during the call; -1 stands for a description without a
    // shape or without text. figureSelected is left alone: the test sets it to decide what
    // IsFigureToolCurrent answers.
    void AddFigure(const FigureDescription& d) override
    {
        figureAlpha = d.shape ? d.shape->GetAlpha() : -1;
        figureHeight = d.text ? d.text->GetLogFont().lfHeight : -1;
        Log("AddFigure " + std::to_string(d.kind));
    }
    bool IsFigureToolCurrent() override { return figureSelected; }
    void EditFigure(const FigureDescription&) override { Log("EditFigure"); }
    // Shared by figures and the signature, as in the photo-edit window.
    void SetBold(bool on) override
    {
        Style([&](SigningDescription& d) { d.weight = on ? 700 : 400; });
        Log("SetBold " + std::to_string(on));
    }
    void SetUnderline(bool on) override
    {
        Style([&](SigningDescription& d) { d.underline = on; });
        Log("SetUnderline " + std::to_string(on));
    }
    void SetItalic(bool on) override
    {
        Style([&](SigningDescription& d) { d.italic = on; });
        Log("SetItalic " + std::to_string(on));
    }
    void SetStrikeout(bool on) override
    {
        Style([&](SigningDescription& d) { d.strikeOut = on; });
        Log("SetStrikeout " + std::to_string(on));
    }
    // The colour is logged as a decimal COLORREF, which has red in the lowest byte: RGB(255, 0, 0)
    // gives 255 and RGB(0, 0, 255) gives 16711680.
    void SetTextColor(COLORREF c) override
    {
        Style([&](SigningDescription& d) { d.colour = c; });
        Log("SetTextColor " + std::to_string(c));
    }
    void SetFontSize(int size) override
    {
        Style([&](SigningDescription& d) { d.height = size; });
        Log("SetFontSize " + std::to_string(size));
    }
    void SetFontFace(const std::u16string& face) override
    {
        Style([&](SigningDescription& d) { d.face = face; });
        // Kept even when there is no signature to take the face, and the only trace of the name
        // then, as the log line leaves it out.
        lastFace = face;
        Log("SetFontFace");
    }
    void SetOutlineOn(bool on) override { Log("SetOutlineOn " + std::to_string(on)); }
    void SetFillOn(bool on) override { Log("SetFillOn " + std::to_string(on)); }
    void SetFillColor(COLORREF c) override { Log("SetFillColor " + std::to_string(c)); }
    void SetOutlineColor(COLORREF c) override { Log("SetOutlineColor " + std::to_string(c)); }
    // The fraction is cut off in the log, so 2.5 reads "SetLineWidth 2".
    void SetLineWidth(float w) override { Log("SetLineWidth " + std::to_string(static_cast<int>(w))); }
    void SetOpacity(int percent) override { Log("SetOpacity " + std::to_string(percent)); }
    void ApplyFigure() override { Log("ApplyFigure"); }
    void CancelFigure() override { Log("CancelFigure"); }

    void SetCropPercent(int p) override { Log("SetCropPercent " + std::to_string(p)); }
    void SetCropRatio(int id) override { Log("SetCropRatio " + std::to_string(id)); }
    void SetCropSize(int w, int h) override { Log("SetCropSize " + Size({ w, h })); }
    void SetCropWidth(int w) override { Log("SetCropWidth " + std::to_string(w)); }
    void SetCropHeight(int h) override { Log("SetCropHeight " + std::to_string(h)); }
    void ApplyCrop() override { Log("ApplyCrop"); }
    // Passes the size on to the panel and logs nothing. A test calls it to play the workspace;
    // before SetTarget, or after SetTarget with null, it has no effect.
    void OnCropSizeChanged(int w, int h) override
    {
        if (cutUi)
            cutUi->ShowCropSize(w, h);
    }
    void SetTarget(IWorkspaceToCutUi* panel) override { cutUi = panel; }

    template <typename F>
    void Style(F change)
    {
        if (!signings.empty())
            change(signings.back());
    }
    static std::string Size(SIZE s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); }
    bool Log(std::string call)
    {
        calls.push_back(std::move(call));
        return true;
    }
    void Level(const char* id, int level) { Log(std::string("Effect ") + id + " " + std::to_string(level)); }

    SIZE imageSize { 0, 0 };
    std::u16string photoPath;
    // The log in order of arrival, each entry being the method's name and its arguments separated
    // by spaces.
    std::vector<std::string> calls;
    std::vector<std::vector<RotationStep>> rotations;
    std::vector<std::vector<HueAdjustment>> hues;
    std::vector<SigningDescription> signings;
    std::vector<std::shared_ptr<SignatureData>> signatureData;
    bool figureSelected { false };
    int figureAlpha { -1 };
    int figureHeight { -1 };
    std::vector<IImageEditWindowListener*> listeners;
    FakeEditList editList;
    std::u16string lastFace;
    IWorkspaceToCutUi* cutUi { nullptr };
    // Null unless a test sets it, as is workspace; the getters hand out the pointers as they are.
    ObjectManager::CHistoryAllManager* history { nullptr };
    CWorkspace* workspace { nullptr };
};

// Base of the panel fixtures. A derived SetUp calls this one first, because it needs Host(), and a
// derived TearDown calls it last, because it destroys the host and detaches the hub.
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

    // Created first in SetUp and released last in TearDown, so the temporary environment spans the
    // life of the host and the package.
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
        // Set before Create, so the panel already knows the value while it is being created.
        m_panel.SetEditable(editable);
        ASSERT_TRUE(m_panel.Create(Host(), 230));
        m_panel.ShowWindow(SW_SHOW);
        Pump();
        // Only the call log and the statistics are emptied, after Pump has let the creation
        // finish. Entries in rotations, hues or signings would stay.
        m_window.calls.clear();
        m_stats.sent.clear();
    }
    void TearDown() override
    {
        // The test may never have opened the panel. An open one is destroyed here, while the host
        // and the fakes behind the hub still answer it.
        if (m_panel.m_hWnd)
            m_panel.DestroyWindow();
        PanelTest::TearDown();
    }
    HWND Panel() const { return m_panel.m_hWnd; }
    // Sent and not posted, so the panel has handled it when this returns, with no Pump needed.
    void Activate(bool opened, bool byUser)
    {
        m_panel.SendMessage(WM_PANEL_ACTIVATE, opened ? 1 : 0, byUser ? 1 : 0);
    }

    P m_panel;
};

using Calls = std::vector<std::string>;
using Stats = std::vector<Stat>;

// The drop-downs' surroundings: a side bar that records the commands posted to it, in order,
// and the button they drop from (its right edge at 290, its bottom at 140 on the screen).
class DropDownTest : public PanelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Children of the host, so they are destroyed with it and need no clean-up of their own.
    HWND m_sideBar { nullptr };
    HWND m_anchor { nullptr };
    // The side bar window holds this vector's address from SetUp until TearDown clears it. A
    // posted command appears here only after Pump has dispatched it.
    std::vector<WPARAM> m_commands;
};

} // namespace editor::panels::test
