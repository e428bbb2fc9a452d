#pragma once

// What the side-bar panels ask of the photo-edit window. The interfaces are the program's own
// (editor/shell); the panels reach them through PanelHub at the moment of use and do nothing
// when one is missing. Only what the panels alone use is declared here.

#include "lists/font/FontListNotify.h"
#include "wingdi.h"

#include "CutPanelInterfaces.h"
#include "Effect/DrawingProperties.h"
#include "FigureInterfaces.h"
#include "IImageEditWindow.h"
#include "ImageEditInterfaces.h"
#include "PlugInWindows.h"
#include "lists/edit/ThumbListInterfaces.h"

#include <string>
#include <utility>
#include <vector>

namespace editor::panels {

// Posted to a content panel: wParam 1 it became the open item of the shown tab, 0 it stopped
// being so; lParam 1 the user clicked an item title.
constexpr UINT WM_PANEL_ACTIVATE = kPanelShownMessage;

// The rotate panel's record of its steps; only kind 5 uses angle, colour and fill (the colour
// fills the uncovered corners only while fill is 1).
struct RotateStep {
    double angle { 0 };
    COLORREF colour { RGB(255, 255, 255) };
    int fill { 0 };
    int kind { 0 };
    bool operator==(const RotateStep&) const = default;
};
std::vector<RotationStep> ToRotationSteps(const std::vector<RotateStep>& steps);

// The colour panel's record: (value, kind) with the kinds of HueStep.
using HueAdjustment = std::pair<int, int>;
std::vector<HueStep> ToHueSteps(const std::vector<HueAdjustment>& adjustments);

// A grid cell's description as the panels hand it over.
struct ImageItemInfo {
    int kind { 0 };
    int value { 0 };
    int id { 0 };
    std::u16string picture;
    std::u16string label;
    std::u16string text;
};

// The frame panel's cell as the frame interface takes it: the id and the pieces' folder (text).
inline FrameItem ToFrameItem(const ImageItemInfo& item)
{
    return { static_cast<uint32_t>(item.id), item.text };
}

// The signature panel's record: the text style, the image file and the anchor (700 … 708).
struct SigningDescription {
    std::u16string face { u"굴림체" };
    int height { 20 };
    int weight { 400 };
    bool italic { false };
    bool underline { false };
    bool strikeOut { false };
    COLORREF colour { 0 };
    std::u16string imagePath;
    int anchor { 708 };
    bool operator==(const SigningDescription&) const = default;
};

// The photo-edit window as the panels see it: each getter answers the live interface or null.
class IPanelHost {
public:
    virtual ~IPanelHost() = default;
    virtual IImageEditWindow* GetImageEditWindow() { return nullptr; }
    virtual IImageResize* GetImageResize() { return nullptr; }
    virtual IImageRotate* GetImageRotate() { return nullptr; }
    virtual IImageHue* GetImageHue() { return nullptr; }
    virtual IImageSharpness* GetImageSharpness() { return nullptr; }
    virtual IImageEffectFilter* GetImageEffectFilter() { return nullptr; }
    virtual IImageFrame* GetImageFrame() { return nullptr; }
    virtual ISticker* GetSticker() { return nullptr; }
    virtual IRemoveRedEye* GetRemoveRedEye() { return nullptr; }
    virtual ISigning* GetSigning() { return nullptr; }
    virtual IFigure* GetFigure() { return nullptr; }
    virtual IToolLayerController* GetToolLayerController() { return nullptr; }
    virtual ICutUiToWorkspaceInterface* GetCutUiToWorkspace() { return nullptr; }
    virtual IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() { return nullptr; }
    // The photo basket's editable list, whose file changes every panel listens to.
    virtual IEditThumbList* GetEditThumbList() { return nullptr; }
};

// The face chosen in a font list: the photo lists' own notice.
using IFontListNotify = editorlists::IFontListNotify;

// The font list drop-down of the photo lists as the text panels use it: made on the first
// click of a font button, anchored to (and owned by) that button, then shown on every click.
class IFontList {
public:
    virtual ~IFontList() = default;
    virtual bool Create(HWND anchor, const std::u16string& face, IFontListNotify* listener) = 0;
    virtual void SetOwnerWindow(HWND owner) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// Where the click statistics of the panels go (kind, entry index).
class IClickStatistics {
public:
    virtual ~IClickStatistics() = default;
    virtual void Send(int kind, int index) = 0;
};

} // namespace editor::panels
