#pragma once

// The two controllers of the photo-edit window that carry the crop panel's settings to the
// canvas (with the crop property they keep) and the crop frame's size back to the panel.

#include "CutPanelInterfaces.h"
#include "wintypes.h"

#include <memory>

namespace editor {

class CCutProperty;
class ICutUiToWorkspaceEvent;

class CCutUiToWorkspaceControler : public ICutUiToWorkspaceInterface {
public:
    CCutUiToWorkspaceControler();
    ~CCutUiToWorkspaceControler() override;
    void SetTarget(ICutUiToWorkspaceEvent* target) { m_target = target; }

    void SetCropPercent(int percent) override;
    void SetCropRatio(int preset) override;
    void SetCropSize(int width, int height) override;
    void SetCropWidth(int width) override;
    void SetCropHeight(int height) override;
    void ApplyCrop() override;

    // percent of the image size, truncated; stored in the property with the image size.
    // (0, 0) and no change for an empty image.
    static SIZE ScaleCutSize(CCutProperty& property, int width, int height, int percent);
    CCutProperty& Property() { return *m_property; }

private:
    ICutUiToWorkspaceEvent* m_target { nullptr };
    std::shared_ptr<CCutProperty> m_property;
};

class CWorkspaceToCutUiControler : public IWorkspaceToCutUiInterface {
public:
    void OnCropSizeChanged(int width, int height) override;
    void SetTarget(IWorkspaceToCutUi* panel) override { m_target = panel; }

private:
    IWorkspaceToCutUi* m_target { nullptr };
};

} // namespace editor
