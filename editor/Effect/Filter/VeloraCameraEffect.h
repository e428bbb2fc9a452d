#pragma once

// The camera presets (213 to 228): one filter of the camera filter library with three
// parameters, run in place on a copy of the picture.

#include "Effect/CatalogueProperty.h"

#include "camfilter/CameraFilter.h"

namespace editor {

class CSurface;

class CVeloraCameraProperty : public CEffectItem {
public:
    CVeloraCameraProperty(int32_t index, int32_t p1, int32_t p2, int32_t p3);
    int32_t GetIndex() const { return m_index; }
    // Slot 1 of 0 keeps the values made by the factory (the tile preset's index is 0).
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    std::u16string ToText() const override { return GetName(); }
    // The filter record for the surface's pixels (source and destination alike).
    camfilter::CameraFilterParams FillFilterParams(const CSurface* surface) const;

private:
    int32_t m_index;
    int32_t m_p1;
    int32_t m_p2;
    int32_t m_p3;
};

class CVeloraCameraEffect : public CPropertyEffect {
public:
    CVeloraCameraEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property);
    std::u16string GetText() const override { return {}; }
    std::unique_ptr<CSurface> ApplyEffectImage(const CSurface& image, const imaging::Progress& progress) override;
};

} // namespace editor
