#pragma once

// The collage canvas size: the layout size panel's choices and the effect that replaces the
// collage's layer by a blank canvas of the size they give (no history step of its own).

#include "Effect/CatalogueProperty.h"

namespace editor {

class CResizeLayoutProperty : public CEffectItem {
public:
    static constexpr int kFreeSize = 701;

    void SetPreset(int preset);
    void SetPresetAndSize(int preset, SIZE size);
    void SetPresetAndSizes(int preset, SIZE reference, SIZE canvas, int orientation);
    void SetReference(SIZE reference, int orientation);
    void SetRatio(double ratio, SIZE reference);
    void SetHorizontal(bool horizontal);
    SIZE GetCanvasSize() const { return m_canvas; }
    int GetPreset() const { return m_preset; }
    // The canvas size the choices give; stored unless the size is free.
    SIZE GetSize();
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    std::u16string ToText() const override;

    static int GetPresetLength(int preset);
    static double GetRatioForPreset(int preset);
    static SIZE GetMinSize() { return { 120, 120 }; }
    static SIZE GetMaxSize() { return { 5120, 5120 }; }

private:
    void Mirror();

    int m_preset { kFreeSize };
    SIZE m_reference {};
    SIZE m_canvas {};
    double m_ratio { 1.0 };
    bool m_horizontal { true };
    int m_orientation { 0 };
};

class CResizeLayoutEffect : public CPropertyEffect {
public:
    CResizeLayoutEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
        : CPropertyEffect(workspace, std::move(property), u"Resize Effect")
    {
    }
    HistoryPtr Execute(CWorkspace* workspace, const bool* record, const bool* refresh) override;
};

} // namespace editor
