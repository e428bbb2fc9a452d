#pragma once

// The geometry effects: resize (1), crop (10), quarter turns and flips (21) and free rotation
// (22). They make an image of another size, so all of them run through CApplyEffectGdiPlus.

#include "Effect/CatalogueProperty.h"

namespace editor {

class CResizeProperty : public CEffectItem {
public:
    static constexpr int kToSize = 0;
    static constexpr int kByPercent = 1;
    static constexpr int kToFileSize = 2;
    static constexpr uint32_t kSizeField = 602;
    static constexpr uint32_t kLastPreset = 616;

    CResizeProperty();
    void SetSize(SIZE size, uint32_t preset);
    void SetPercent(double percent);
    void SetFileSize(uint32_t bytes);
    int GetMode() const { return m_mode; }
    SIZE GetSize() const { return m_size; }
    uint32_t GetPreset() const { return m_preset; }
    double GetPercent() const { return m_percent; }
    uint32_t GetFileSize() const { return m_fileSize; }
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    std::u16string ToText() const override;

private:
    int m_mode { kToSize };
    SIZE m_size {};
    uint32_t m_preset { kSizeField };
    double m_percent { 0.0 };
    uint32_t m_fileSize { 0 };
};

class CCutProperty : public CEffectItem {
public:
    void SetCropWidth(int value) { m_cropWidth = value; }
    void SetCropHeight(int value) { m_cropHeight = value; }
    void SetRatioPreset(int value) { m_ratioPreset = value; }
    void SetImageWidth(int value) { m_imageWidth = value; }
    void SetImageHeight(int value) { m_imageHeight = value; }
    int GetCropWidth() const { return m_cropWidth; }
    int GetCropHeight() const { return m_cropHeight; }
    int GetRatioPreset() const { return m_ratioPreset; }
    int GetImageWidth() const { return m_imageWidth; }
    int GetImageHeight() const { return m_imageHeight; }
    void SetRect(const RECT& rect);
    const RECT& GetRect() const { return m_rect; }
    double GetRatio() const;
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    std::u16string ToText() const override;

private:
    int m_cropWidth { 0 };
    int m_cropHeight { 0 };
    int m_ratioPreset { 602 };
    int m_imageWidth { 0 };
    int m_imageHeight { 0 };
    RECT m_rect {};
};

class CRotationProperty : public CEffectItem {
public:
    static constexpr uint16_t kCounterClockwise = 1;
    static constexpr uint16_t kClockwise = 2;
    static constexpr uint16_t kMirror = 3;
    static constexpr uint16_t kFlip = 4;

    CRotationProperty() { Slot(1).ushortValue = m_kind; }
    void SetValue(uint16_t kind);
    uint16_t GetKind() const { return m_kind; }
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    std::u16string ToText() const override;

private:
    uint16_t m_kind { kClockwise };
};

class CTinyRotationProperty : public CEffectItem {
public:
    CTinyRotationProperty();
    void SetValue(double angle, COLORREF background, bool keepSize);
    double GetAngle() const { return m_angle; }
    COLORREF GetBackground() const { return m_background; }
    bool GetKeepSize() const { return m_keepSize; }
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    std::u16string ToText() const override;

private:
    double m_angle { 0.0 };
    COLORREF m_background { 0xFFFFFF };
    bool m_keepSize { true };
};

// The other side of a size for the ratio of `image`: the height from the width, or the width
// from the height; truncated. Unchanged for an empty picture.
SIZE KeepAspectRatio(SIZE image, int width, int height, bool widthFromHeight);

// The rectangle that holds a W × H picture turned by `degrees` about its top-left corner.
RECT GetRotatedBounds(int width, int height, double degrees);
// The scale that fits the turned picture into W × H.
double GetFitScale(int width, int height, const RECT& bounds);
// The scales along x and y that make the turned picture cover W × H.
std::pair<double, double> GetCoverScale(int width, int height, double degrees, const RECT& bounds);

class CResizeEffect : public CPropertyEffect {
public:
    CResizeEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property);
    std::unique_ptr<CSurface> ApplyEffectImage(const CSurface& image, const imaging::Progress& progress) override;
};

class CCutEffect : public CPropertyEffect {
public:
    CCutEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property);
    std::unique_ptr<CSurface> ApplyEffectImage(const CSurface& image, const imaging::Progress& progress) override;
};

class CRotationEffect : public CPropertyEffect {
public:
    CRotationEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property);
    std::u16string GetName() const override;
    std::u16string GetText() const override { return {}; }
    std::unique_ptr<CSurface> ApplyEffectImage(const CSurface& image, const imaging::Progress& progress) override;
};

class CTinyRotationEffect : public CPropertyEffect {
public:
    CTinyRotationEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property);
    std::unique_ptr<CSurface> ApplyEffectImage(const CSurface& image, const imaging::Progress& progress) override;
};

} // namespace editor
